// SPDX-License-Identifier: MIT
#include "repositories/sales/remote_sales_repository.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "core/l10n/refusal.h"
#include "repositories/sales/remote_sales_wire.h"

namespace tarvex {
namespace {

using namespace remote_sales;

// The server's stock refusal as the checkout's own: of the product or
// ingredient it names, of none when an earlier server answered a text.
Refusal checkoutShortage(const CommandResult& answer) {
  // commandRefusal gives an optional, so the null test has to come first in the condition, and
  // front() on an empty argument list would be undefined. The kind of the server's refusal is not
  // kept: the result is noStock either way.
  const std::optional<Refusal> refusal = commandRefusal(answer);
  if (!refusal || refusal->arguments().empty()) return Refusal(RefusalKind::noStock, {std::string()});
  // Only the first argument is carried over: a refusal with the arguments {"Flour", "2"} becomes
  // noStock {"Flour"}.
  return Refusal(RefusalKind::noStock, {refusal->arguments().front()});
}

// Coroutines over what they hold: the repository may go while a query is out.

Task<CheckoutResult> checkoutAnswered(Task<CommandResult> pending) {
  // A shortage is not singled out here as sellCart does it; whatever the server answered goes to
  // checkoutAnswer.
  const CommandResult result = co_await std::move(pending);
  co_return checkoutAnswer(result);
}

// Narrows the command's answer to done or failed: orThrow turns a failure into an exception for
// the awaiting caller, and the value of a success is dropped.
Task<void> editAnswered(Task<CommandResult> pending) {
  auto checked = orThrow(std::move(pending));
  co_await std::move(checked);
}

// Runs in a fixed order: settle the turn, send the command, sort out a shortage, decode the
// answer, then list the kitchen lines. An exception at one step skips those after it, so the
// caller gets either a whole result or none.
Task<CartSaleResult> cartSoldRemotely(std::shared_ptr<RemoteQueryManager> queries,
                                      std::shared_ptr<CommandGateway> gateway, CartSale sale) {
  // Refers into the coroutine's own copy of the sale, which lives in its frame, so it stays valid
  // across each co_await and the turn written below is the one that gets sent.
  Checkout& checkout = sale.checkout;
  if (checkout.sale.workingTurnId.empty()) {
    // Asked only when the sale names no turn; a turn that is already set goes out as it stands,
    // without a query.
    auto open = queries->queryOnce("getOpenTurn:workingTurn", Json::object());
    const QueryRows rows = co_await std::move(open);
    // Thrown before the command exists, so nothing has been sold when the caller sees it; it also
    // guards the front() below.
    if (rows.empty()) throw Refusal(RefusalKind::noOpenWorkingTurn);
    // Must be set before checkoutData reads the checkout and before the result copies the id.
    checkout.sale.workingTurnId = WorkingTurn::fromJson(rows.front()).id;
  }
  CartSaleResult result{.workingTurnId = checkout.sale.workingTurnId};
  // A free function has no entityType(), so the name is spelled out; it has to match the "sale"
  // that the repository's constructor gives its base.
  auto sent = sendHoldingGateway(std::move(gateway), Command::custom("checkout", "sale", checkoutData(checkout)));
  const CommandResult answer = co_await std::move(sent);
  // Has to come before checkoutAnswer, or the shortage would be treated like any other failed
  // checkout and the caller would miss the Refusal with the product's name.
  if (isStockShortage(answer)) throw checkoutShortage(answer);
  result.checkout = checkoutAnswer(answer);
  // Moves the lines out of the sale, so nothing after this loop may read them. The outcomes keep
  // the order of the cart: two lines give two outcomes, both left.
  for (CartSaleKitchenLine& line : sale.kitchenLines) {
    result.kitchen.push_back(CartSaleKitchenOutcome{.line = std::move(line), .fate = KitchenLineFate::left});
  }
  co_return result;
}

// The decoder is a plain function pointer, so it can capture nothing of the repository, and Value
// follows from its return type. It gets the rows by reference and they end with this coroutine, so
// its result must not point into them.
template <class Value>
Task<Value> queryDecoded(std::shared_ptr<RemoteQueryManager> queries, std::string queryName, Json params,
                         Value (*decode)(const QueryRows&)) {
  auto pending = queries->queryOnce(std::move(queryName), std::move(params));
  const QueryRows rows = co_await std::move(pending);
  co_return decode(rows);
}

std::optional<Sale> firstSale(const QueryRows& rows) {
  if (rows.empty()) return std::nullopt;
  return Sale::fromJson(rows.front());
}

// Needs the id and the query manager twice, so the first query takes copies of both.
Task<std::optional<TransactionItem>> transactionById(std::shared_ptr<RemoteQueryManager> queries, std::string id) {
  auto findSale = queryDecoded(queries, "getSaleById:sale", Json{{"id", id}}, &firstSale);
  std::optional<Sale> sale = co_await std::move(findSale);
  if (!sale) co_return std::nullopt;
  auto countLines = queries->queryOnce("getSaleItems:sale", Json{{"saleId", id}});
  const QueryRows lines = co_await std::move(countLines);
  // The count is of rows, not of quantities: three line rows give 3, however many pieces each one
  // sells.
  co_return TransactionItem{std::move(*sale), std::nullopt, std::nullopt, static_cast<std::int64_t>(lines.size())};
}

}  // namespace

// Not a coroutine itself: the command's data is built from the parameter before the task is
// returned, and the waiting is left to checkoutAnswered, which holds no pointer to the repository.
Task<CheckoutResult> RemoteSalesRepository::checkout(Checkout checkout) {
  return checkoutAnswered(send(Command::custom("checkout", entityType(), checkoutData(checkout))));
}

Task<CartSaleResult> RemoteSalesRepository::sellCart(CartSale sale) {
  return cartSoldRemotely(queries(), gateway(), std::move(sale));
}

Task<void> RemoteSalesRepository::editSale(SaleEditRequest edit) {
  return editAnswered(send(Command::custom("editSale", entityType(), saleEditData(edit))));
}

Task<std::optional<Sale>> RemoteSalesRepository::getSaleById(std::string id) {
  return queryDecoded(queries(), "getSaleById:sale", Json{{"id", std::move(id)}}, &firstSale);
}

Task<std::vector<SaleItem>> RemoteSalesRepository::getSaleItems(std::string saleId) {
  return queryDecoded(queries(), "getSaleItems:sale", Json{{"saleId", std::move(saleId)}}, &rowsFromQuery<SaleItem>);
}

// A coroutine on the member itself, unlike its neighbours; the repository is used only before the
// co_await, and afterwards just the local rows are read.
Task<bool> RemoteSalesRepository::saleLinesLocked(std::string saleId) {
  auto asking = queries()->queryOnce("saleLinesLocked:sale", Json{{"saleId", std::move(saleId)}});
  const QueryRows rows = co_await std::move(asking);
  // The object test comes before value(), which throws on any other JSON type. No row, a row that
  // is no object and a missing "locked" all read as not locked.
  co_return !rows.empty() && rows.front().is_object() && rows.front().value("locked", false);
}

Task<std::optional<TransactionItem>> RemoteSalesRepository::getTransactionById(std::string id) {
  return transactionById(queries(), std::move(id));
}

// An explicit empty object, since a default Json would be null.
Task<std::vector<TransactionItem>> RemoteSalesRepository::getTransactions() {
  return queryDecoded(queries(), "getTransactions:sale", Json::object(), &transactionsFromRows);
}

Stream<std::vector<TransactionItem>> RemoteSalesRepository::watchTransactions(TransactionFilter filter) {
  return watchReport("watchTransactions:sale", transactionParams(filter), &transactionsFromRows);
}

// Takes its parameters from the same transactionParams as watchTransactions, so equal filters ask
// for the list and its totals with equal parameters.
Stream<SalesSummary> RemoteSalesRepository::watchTransactionsSummary(TransactionFilter filter) {
  return watchReport("watchTransactionsSummary:sale", transactionParams(filter), &salesSummaryFromRows);
}

Stream<SalesSummary> RemoteSalesRepository::watchSalesSummary(std::optional<DateTime> startDate,
                                                              std::optional<DateTime> endDate) {
  return watchReport("watchSalesSummary:sale", dateParams(startDate, endDate), &salesSummaryFromRows);
}

Stream<std::vector<SalesDayTotal>> RemoteSalesRepository::watchSalesByDay(std::optional<DateTime> startDate,
                                                                          std::optional<DateTime> endDate) {
  return watchReport("watchSalesByDay:sale", dateParams(startDate, endDate), &salesByDayFromRows);
}

Stream<std::vector<SalesUserTotal>> RemoteSalesRepository::watchSalesByTurn(std::optional<DateTime> startDate,
                                                                            std::optional<DateTime> endDate) {
  return watchReport("watchSalesByTurn:sale", dateParams(startDate, endDate), &salesByTurnFromRows);
}

Stream<std::vector<SalesWeekdayTotal>> RemoteSalesRepository::watchSalesByWeekday(std::optional<DateTime> startDate,
                                                                                  std::optional<DateTime> endDate) {
  return watchReport("watchSalesByWeekday:sale", dateParams(startDate, endDate), &salesByWeekdayFromRows);
}

Stream<SalesGrowth> RemoteSalesRepository::watchSalesGrowth(std::optional<DateTime> startDate,
                                                            std::optional<DateTime> endDate,
                                                            std::optional<SalesGrowthWindow> previous) {
  return watchReport("watchSalesGrowth:sale", growthParams(startDate, endDate, previous), &salesGrowthFromRows);
}

Stream<CustomerStats> RemoteSalesRepository::watchCustomerStats(std::optional<DateTime> startDate,
                                                                std::optional<DateTime> endDate) {
  return watchReport("watchCustomerStats:sale", dateParams(startDate, endDate), &customerStatsFromRows);
}

Stream<std::vector<TopCustomer>> RemoteSalesRepository::watchTopCustomers(std::optional<DateTime> startDate,
                                                                          std::optional<DateTime> endDate,
                                                                          int limit) {
  // update() overwrites equal keys, so the limit stands only as long as dateParams brings no
  // "limit" of its own.
  Json params{{"limit", limit}};
  params.update(dateParams(startDate, endDate));
  return watchReport("watchTopCustomers:sale", std::move(params), &topCustomersFromRows);
}

Stream<std::vector<TopProduct>> RemoteSalesRepository::watchTopProducts(std::optional<DateTime> startDate,
                                                                        std::optional<DateTime> endDate, int limit) {
  Json params = dateParams(startDate, endDate);
  // Set after the dates, so here the limit would win over an equal key, the reverse of
  // watchTopCustomers.
  params["limit"] = limit;
  return watchReport("watchTopProducts:sale", std::move(params), &topProductsFromRows);
}

Stream<ProfitReport> RemoteSalesRepository::watchProfitReport(std::optional<DateTime> startDate,
                                                              std::optional<DateTime> endDate) {
  return watchReport("watchProfitReport:sale", dateParams(startDate, endDate), &profitReportFromRows);
}

Stream<std::vector<ProfitDayTotal>> RemoteSalesRepository::watchProfitByDay(std::optional<DateTime> startDate,
                                                                            std::optional<DateTime> endDate) {
  return watchReport("watchProfitByDay:sale", dateParams(startDate, endDate), &profitByDayFromRows);
}

Stream<std::vector<DeadStockProduct>> RemoteSalesRepository::watchDeadStock(std::optional<DateTime> startDate,
                                                                            std::optional<DateTime> endDate) {
  return watchReport("watchDeadStock:sale", dateParams(startDate, endDate), &deadStockFromRows);
}

Stream<InventoryValuation> RemoteSalesRepository::watchInventoryValuation() {
  return watchReport("watchInventoryValuation:sale", Json::object(), &inventoryValuationFromRows);
}

// The id goes out as given: an empty one is not replaced by the open turn, as sellCart does.
Stream<ZReport> RemoteSalesRepository::watchZReport(std::string workingTurnId) {
  return watchReport("watchZReport:sale", Json{{"workingTurnId", std::move(workingTurnId)}}, &zReportFromRows);
}

}  // namespace tarvex
