// SPDX-License-Identifier: MIT
// Live queries of sales, sales reports and returns.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/daos/returns_dao.h"
#include "data/daos/sales_dao.h"
#include "data/enums/enum_support.h"
#include "data/enums/return_reason.h"
#include "data/session/database_session.h"
#include "network/server/queries/entity_serializers.h"
#include "network/server/queries/query_catalogue.h"
#include "network/server/queries/query_params.h"
#include "network/server/queries/query_rows.h"

namespace tarvex::query_catalogue {
namespace {

using query_rows::dateText;
using query_rows::listOf;
using query_rows::single;

// ---- Parameters -------------------------------------------------------------

std::optional<DateTime> startOf(const Json& params) { return query_params::date(params, "startDate"); }
// With startOf, the one place where the period's key names are written. Each bound is read on its
// own and may be empty, so a report can be asked for with one bound or none, and the DAO decides
// what an open side means.
std::optional<DateTime> endOf(const Json& params) { return query_params::date(params, "endDate"); }

// The dates, currency, serving user, payment method and search text.
TransactionFilter transactionFilter(const Json& params) {
  // Every member stays optional, so a missing parameter is passed on as missing and not as an
  // empty text. The row limit is left out here and keeps the struct's default; watchedTransactions
  // sets it afterwards when asked.
  return {.startDate = startOf(params),
          .endDate = endOf(params),
          .currencyId = query_params::optionalText(params, "currencyId"),
          .userId = query_params::optionalText(params, "userId"),
          .paymentMethod = query_params::optionalText(params, "paymentMethod"),
          .searchQuery = query_params::optionalText(params, "searchQuery")};
}

// A row limit: 10 when absent; a number beyond the range of a limit is held
// at its edge, and a negative one gives no rows (SQLite would read it as no
// limit at all).
int rowLimit(const Json& params) {
  // Clamping happens in 64 bits, before the cast, so the cast cannot change the value: -5 becomes
  // 0, 25 stays 25, and 3000000000 becomes 2147483647. The explicit template argument is needed
  // because 0 and INT_MAX are int, while the number is wider.
  return static_cast<int>(std::clamp<std::int64_t>(query_params::number(params, "limit", 10), 0, INT_MAX));
}

// ---- Records ----------------------------------------------------------------

Json byMethodOf(const std::map<std::string, double>& totals) {
  // Starts as an explicit object, so a period without payments gives {} and not null.
  Json byMethod = Json::object();
  // The map is walked in key order; totals of 30 for "cash" and 12.5 for "card" give {"card":
  // 12.5, "cash": 30}.
  for (const auto& [method, total] : totals) byMethod[method] = total;
  return byMethod;
}

// User and currency may be missing from a sale; their keys are then sent as null, so the row keeps
// its four keys. Json(nullptr) gives both branches of each conditional the same type.
Json transactionRow(const TransactionItem& item) {
  return Json{{"sale", item.sale.toWire()},
              {"user", item.user ? userToJson(*item.user, {}) : Json(nullptr)},
              {"currency", item.currency ? item.currency->toWire() : Json(nullptr)},
              {"itemCount", item.itemCount}};
}

// Used for both the filtered transactions summary and the period summary, so a key changed here
// changes in both answers.
Json summaryRecord(const SalesSummary& summary) {
  return Json{{"totalSales", summary.totalSales}, {"count", summary.count}, {"byMethod", byMethodOf(summary.byMethod)}};
}

// Copies the figures as the DAO worked them out; nothing is recomputed, not even "difference" or
// "expectedCash". Note that total is sent as "totalSales", the key that summaryRecord uses as
// well.
Json zReportRecord(const ZReport& report) {
  return Json{{"totalSales", report.total},
              {"count", report.count},
              {"byMethod", byMethodOf(report.byMethod)},
              {"initialCash", report.initialCash},
              {"declaredCash", report.declaredCash},
              {"cashSales", report.cashSales},
              {"returnsTotal", report.returnsTotal},
              {"expectedCash", report.expectedCash},
              {"difference", report.difference},
              {"initialTax", report.initialTax},
              {"taxAmount", report.taxAmount},
              {"itemsQuantity", report.itemsQuantity},
              {"returnsQuantity", report.returnsQuantity}};
}

// ---- Sales and transactions ---------------------------------------------------

Json transactions(DatabaseSession& session, const Json& params) {
  return listOf(SalesDao::getTransactionsOn(session, transactionFilter(params),
                                            query_params::optionalText(params, "workingTurnId"),
                                            query_params::optionalText(params, "customerId")),
                transactionRow);
}

// Goes through the same transaction read with a default filter, then keeps only the sale of each
// item and drops user, currency and item count.
Json allSales(DatabaseSession& session, const Json&) {
  return listOf(SalesDao::getTransactionsOn(session, {}),
                [](const TransactionItem& item) { return item.sale.toWire(); });
}

Json watchedTransactions(DatabaseSession& session, const Json& params) {
  TransactionFilter filter = transactionFilter(params);
  // The key is tested first because rowLimit turns an absent limit into 10. Without the test, a
  // client that sent no limit would get at most ten transactions instead of the filter's own
  // default. A limit of -1 becomes 0.
  if (params.contains("limit")) filter.limit = rowLimit(params);
  return listOf(SalesDao::getTransactionsOn(session, filter), transactionRow);
}

// Uses the same filter as the transaction lists, so a client can send one set of parameters for
// the rows and their totals. salesSummary, by contrast, looks at the two dates alone.
Json transactionsSummary(DatabaseSession& session, const Json& params) {
  return single(summaryRecord(SalesDao::transactionsSummaryOn(session, transactionFilter(params))));
}

Json salesSummary(DatabaseSession& session, const Json& params) {
  return single(summaryRecord(SalesDao::getSalesSummaryOn(session, startOf(params), endOf(params))));
}

Json zReport(DatabaseSession& session, const Json& params) {
  return single(zReportRecord(SalesDao::zReportOn(session, query_params::text(params, "workingTurnId"))));
}

Json saleById(DatabaseSession& session, const Json& params) {
  return query_rows::lookupOf(SalesDao::getSaleByIdOn(session, query_params::text(params, "id")), wireOf<Sale>);
}

Json saleItems(DatabaseSession& session, const Json& params) {
  return listOf(SalesDao::getSaleItemsOn(session, query_params::text(params, "saleId")), wireOf<SaleItem>);
}

// Wraps the DAO's answer in an object under "locked". The sale is only the key to look up by; what
// the table lists for this query is comanda and preSale, since their state decides the result.
Json saleLinesLocked(DatabaseSession& session, const Json& params) {
  return single(Json{{"locked", SalesDao::hasLiveComandaOrPreSaleOn(session, query_params::text(params, "saleId"))}});
}

Json allSaleItems(DatabaseSession& session, const Json&) {
  return listOf(SalesDao::getAllSaleItemsOn(session), wireOf<SaleItem>);
}

// ---- Report series and report records -----------------------------------------

Json salesByDay(DatabaseSession& session, const Json& params) {
  // The date is turned into text by dateText, as in the other daily series, so rows of different
  // reports can be matched by the same "date" text.
  return listOf(SalesDao::salesByDayOn(session, startOf(params), endOf(params)), [](const SalesDayTotal& day) {
    return Json{{"date", dateText(day.date)}, {"total", day.total}, {"count", day.count}};
  });
}

// The limit always applies here, unlike in watchedTransactions: without a "limit" the list holds
// at most ten products.
Json topProducts(DatabaseSession& session, const Json& params) {
  return listOf(SalesDao::topProductsOn(session, startOf(params), endOf(params), rowLimit(params)),
                [](const TopProduct& product) {
                  return Json{{"productId", product.productId},
                              {"name", product.name},
                              {"code", product.code},
                              {"quantity", product.quantity},
                              {"revenue", product.revenue}};
                });
}

// A day has a row for each payment method, so "date" alone does not identify a row; date and
// method together do.
Json salesByDayByPaymentMethod(DatabaseSession& session, const Json& params) {
  return listOf(SalesDao::salesByDayByPaymentMethodOn(session, startOf(params), endOf(params)),
                [](const SalesDayMethodTotal& day) {
                  return Json{{"date", dateText(day.date)}, {"method", day.methodKey}, {"total", day.total}};
                });
}

Json profitByDay(DatabaseSession& session, const Json& params) {
  return listOf(SalesDao::profitByDayOn(session, startOf(params), endOf(params)), [](const ProfitDayTotal& day) {
    return Json{{"date", dateText(day.date)}, {"revenue", day.revenue}, {"cost", day.cost}, {"profit", day.profit}};
  });
}

// Takes no parameters and no period. The total comes from the DAO's own field and is not added up
// here.
Json inventoryValuation(DatabaseSession& session, const Json&) {
  const InventoryValuation valuation = SalesDao::inventoryValuationOn(session);
  return single(Json{{"productsValue", valuation.productsValue},
                     {"ingredientsValue", valuation.ingredientsValue},
                     {"totalValue", valuation.totalValue}});
}

Json topCustomers(DatabaseSession& session, const Json& params) {
  return listOf(SalesDao::topCustomersOn(session, startOf(params), endOf(params), rowLimit(params)),
                [](const TopCustomer& customer) {
                  return Json{{"customerId", customer.customerId},
                              {"name", customer.name},
                              {"phone", customer.phone ? Json(*customer.phone) : Json(nullptr)},
                              {"totalSpent", customer.totalSpent},
                              {"purchaseCount", customer.purchaseCount}};
                });
}

// Gives one record for the whole period, whereas profitByDay gives a row per day and has no
// "count".
Json profitReport(DatabaseSession& session, const Json& params) {
  const ProfitReport report = SalesDao::getProfitReportOn(session, startOf(params), endOf(params));
  return single(
      Json{{"revenue", report.revenue}, {"cost", report.cost}, {"profit", report.profit}, {"count", report.count}});
}

Json salesByWeekday(DatabaseSession& session, const Json& params) {
  return listOf(SalesDao::salesByWeekdayOn(session, startOf(params), endOf(params)),
                [](const SalesWeekdayTotal& day) {
                  // The weekday is passed on as the DAO numbers it, with no shift or name added
                  // here.
                  return Json{{"weekday", day.weekday}, {"total", day.total}, {"count", day.count}};
                });
}

Json deadStock(DatabaseSession& session, const Json& params) {
  return listOf(SalesDao::deadStockOn(session, startOf(params), endOf(params)), [](const DeadStockProduct& product) {
    return Json{
        {"productId", product.productId}, {"name", product.name}, {"code", product.code}, {"stock", product.stock}};
  });
}

// Rows carry a user name, a total and a count, but no id of a turn, so a reader cannot trace a row
// back to a particular turn.
Json salesByTurn(DatabaseSession& session, const Json& params) {
  return listOf(SalesDao::salesByTurnOn(session, startOf(params), endOf(params)), [](const SalesUserTotal& user) {
    return Json{{"userName", user.userName}, {"total", user.total}, {"count", user.count}};
  });
}

Json salesGrowth(DatabaseSession& session, const Json& params) {
  // A client names the window to compare with when its period is still under
  // way; without both of its bounds the window before the period is taken.
  const std::optional<DateTime> previousStart = query_params::date(params, "previousStartDate");
  // Read separately from the start, since a client may send just one of the two.
  const std::optional<DateTime> previousEnd = query_params::date(params, "previousEndDate");
  // Stays empty unless both bounds arrive; the empty value is what tells the DAO that no window
  // was named.
  std::optional<SalesGrowthWindow> previous;
  // Both are tested before they are dereferenced, as reading an empty optional is undefined. With
  // a start of 1 May and no end, the start is ignored as well, so half a window is never passed
  // on.
  if (previousStart && previousEnd) previous = SalesGrowthWindow{*previousStart, *previousEnd};
  const SalesGrowth growth = SalesDao::salesGrowthOn(session, startOf(params), endOf(params), previous);
  // The percentage is the DAO's figure, sent untouched, so a previous total of zero is not treated
  // specially here.
  return single(Json{{"current", growth.current}, {"previous", growth.previous}, {"growthPct", growth.growthPct}});
}

// The assignment rate is copied from the DAO, not derived from the two counts beside it.
Json customerStats(DatabaseSession& session, const Json& params) {
  const CustomerStats stats = SalesDao::customerStatsOn(session, startOf(params), endOf(params));
  return single(Json{{"totalSales", stats.totalSales},
                     {"salesWithCustomer", stats.salesWithCustomer},
                     {"salesWithoutCustomer", stats.salesWithoutCustomer},
                     {"assignmentRate", stats.assignmentRate},
                     {"uniqueCustomers", stats.uniqueCustomers}});
}

// ---- Returns ------------------------------------------------------------------

Json allReturns(DatabaseSession& session, const Json&) {
  return listOf(ReturnsDao::getAllReturnsOn(session), wireOf<SaleReturn>);
}

Json filteredReturns(DatabaseSession& session, const Json& params) {
  // Here the reason is parsed from its database value, while statusParam in the order queries goes
  // by the enum's name. The members follow the struct's declared order, as designated initializers
  // require.
  const ReturnFilter filter{
      .startDate = startOf(params),
      .endDate = endOf(params),
      .reason = query_params::enumeration<ReturnReason>(params, "reason", returnReasonFromDbValue),
      .userId = query_params::optionalText(params, "userId"),
      .searchQuery = query_params::optionalText(params, "searchQuery")};
  return listOf(ReturnsDao::returnsMatchingOn(session, filter), wireOf<SaleReturn>);
}

Json returnItems(DatabaseSession& session, const Json& params) {
  return listOf(ReturnsDao::getReturnItemsOn(session, query_params::text(params, "returnId")), wireOf<SaleReturnItem>);
}

// One record with a nested list: the totals cover the period, and "byReason" breaks them down with
// a row for each entry the DAO returns.
Json returnsSummary(DatabaseSession& session, const Json& params) {
  const ReturnsSummary summary = ReturnsDao::returnsSummaryOn(session, startOf(params), endOf(params));
  return single(Json{{"totalReturns", summary.totalReturns},
                     {"count", summary.count},
                     {"byReason", listOf(summary.byReason, [](const ReturnReasonTotal& reason) {
                        // The name is made into a std::string, so the JSON holds its own copy of
                        // the text.
                        return Json{{"reason", std::string(enumName(reason.reason))},
                                    {"total", reason.total},
                                    {"count", reason.count}};
                      })}});
}

}  // namespace

// The sole entry point to the handlers above, which have internal linkage. A new handler has no
// effect until it gets an entry in this table.
const std::vector<CatalogueQuery>& saleQueries() {
  using enum EntityType;
  // Aliases in one entry share handler and set, such as the three names of allReturns. The sets
  // follow what a result depends on, not just what its rows show: inventoryValuation lists product
  // and ingredient but not sale. A query that starts to depend on another entity needs it added
  // here.
  static const std::vector<CatalogueQuery> queries = {
      // Sales and transactions.
      {{"sales.transactions", "getTransactions:sale"}, transactions, {sale, saleItem, user, currency}},
      {{"watchAll:sale"}, allSales, {sale, saleItem}},
      {{"watchTransactions:sale"}, watchedTransactions, {sale, saleItem, user, currency}},
      {{"watchTransactionsSummary:sale"}, transactionsSummary, {sale, saleItem, user, currency}},
      {{"sales.summary", "watchSalesSummary:sale"}, salesSummary, {sale, saleItem, workingTurn}},
      {{"watchZReport:sale"}, zReport, {sale, workingTurn, paymentMethod, saleReturn}},
      {{"getSaleById:sale"}, saleById, {sale}},
      {{"getSaleItems:sale"}, saleItems, {saleItem}},
      {{"saleLinesLocked:sale"}, saleLinesLocked, {comanda, preSale}},
      {{"getAllSaleItems:sale"}, allSaleItems, {saleItem}},
      // Report series and report records.
      {{"watchSalesByDay:sale"}, salesByDay, {sale, saleItem}},
      {{"watchTopProducts:sale"}, topProducts, {sale, saleItem, product}},
      {{"watchSalesByDayByPaymentMethod:sale"}, salesByDayByPaymentMethod, {sale, saleItem}},
      {{"watchProfitByDay:sale"}, profitByDay, {sale, saleItem, product}},
      {{"watchInventoryValuation:sale"}, inventoryValuation, {product, ingredient}},
      {{"watchTopCustomers:sale"}, topCustomers, {sale, customer}},
      {{"watchProfitReport:sale"}, profitReport, {sale, saleItem, product}},
      {{"watchSalesByWeekday:sale"}, salesByWeekday, {sale, saleItem}},
      {{"watchDeadStock:sale"}, deadStock, {sale, saleItem, product}},
      {{"watchSalesByTurn:sale"}, salesByTurn, {sale, workingTurn, user}},
      {{"watchSalesGrowth:sale"}, salesGrowth, {sale}},
      {{"watchCustomerStats:sale"}, customerStats, {sale, customer}},
      // Returns.
      {{"returns.all", "watchAll:saleReturn", "watchAll:return"},
       allReturns,
       {saleReturn, saleReturnItem, product, ingredient, sale, saleItem}},
      {{"watchAllReturns:return"}, filteredReturns, {saleReturn, saleReturnItem, product, ingredient, sale, saleItem}},
      {{"getReturnItems:return"}, returnItems, {saleReturnItem}},
      {{"watchReturnsSummary:return"}, returnsSummary, {saleReturn}},
  };
  // Returned by reference to a static built on the first call, so callers share one table and must
  // not expect it to change later.
  return queries;
}

}  // namespace tarvex::query_catalogue
