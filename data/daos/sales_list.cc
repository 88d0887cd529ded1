// SPDX-License-Identifier: MIT
// The transactions list, its summary and the Z report of a working turn.
#include <algorithm>
#include <cstddef>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "data/daos/dao_rows.h"
#include "data/daos/rows_by_id.h"
#include "data/daos/sales_dao.h"
#include "data/daos/sales_read_statements.h"
#include "data/database/query_watcher.h"
#include "data/sqlite/statement.h"
#include "data/tables/currencies.h"
#include "data/tables/sales.h"
#include "data/tables/users.h"

namespace tarvex {
namespace {

using namespace sales_statements;

// Compared with payment_methods.label as stored data, so rewording or translating it here would
// stop the fallback in cashPaymentMethodId from finding its row.
constexpr std::string_view kCashLabel = "Efectivo";

// The sale's columns as the list reads them, by position (kSaleColumns).
constexpr std::string_view kSaleColumns =
    "s.id, s.subtotal, s.discount, s.discount_type, s.discount_value, s.tax_rate, s.tax_amount, s.total, "
    "s.payment_method, s.amount_paid, s.change, s.evidence, s.created_at, s.working_turn_id, s.currency_id, "
    "s.exchange_rate, s.customer_id, s.served_by_user_id, s.returned_total, s.tax_breakdown";
// kSaleColumns holds 20 columns, positions 0 to 19, and transactionListQuery appends item_count
// and then s.rowid. A column added to that list shifts both constants and needs its own read in
// SaleCells::sale().
constexpr int kItemCountColumn = 20;
constexpr int kRowidColumn = 21;

// The sales of the list with their number of lines, in one statement; each
// distinct user and currency is read once (a handful per list) rather than
// with every sale; sales of the same second list the last written first. A
// search without a limit reads every sale of the range anyway: it reads them
// in the table's order and sorts the matches ("+" keeps the time index from
// giving the order), which costs less than a look-up of each row from the
// index.
BoundStatement transactionListQuery(const SqlConditions& conditions, std::optional<std::int64_t> limit = std::nullopt,
                                    bool searching = false) {
  // The lines are counted in a subquery rather than through a join, so each sale gives exactly one
  // row and a sale without lines is still listed, with a count of 0.
  const std::string head = "SELECT " + std::string(kSaleColumns) +
                           ", (SELECT COUNT(*) FROM sale_items si WHERE si.sale_id = s.id) AS item_count, s.rowid FROM sales s";
  // Both variants sort by the same pair in the same direction. transactionsPageOn compares against
  // that pair to continue a list, so a change of order here must be made there as well.
  BoundStatement query =
      conditions.bound(head, searching && !limit ? " ORDER BY +s.created_at DESC, s.rowid DESC"
                                          : " ORDER BY s.created_at DESC, s.rowid DESC");
  if (limit) {
    // The placeholder comes last in the text, so its value must also come last in args, after
    // those of the conditions.
    query.sql += " LIMIT ?";
    // SQLite takes a negative LIMIT as no limit at all. Raised to 0, a limit of -5 gives an empty
    // list instead of every sale.
    query.args.emplace_back(std::max<std::int64_t>(*limit, 0));
  }
  return query;
}

// The cells of the statement's current row, typed as the sales table
// declares them, straight from SQLite (no row of generic values in between).
class SaleCells {
 public:
  // Only a reference is kept: the statement must outlive this object, and each read sees whatever
  // row the statement stands on at that moment.
  explicit SaleCells(const sqlite::Statement& statement) : statement_(statement) {}

  // Only SQL NULL becomes nullopt; an empty text stays a present value.
  std::optional<std::string> text(int column) const {
    if (statement_.isNull(column)) return std::nullopt;
    return statement_.columnText(column);
  }
  std::string requiredText(int column, std::string_view name) const { return required(text(column), name); }
  // NULL has to be checked first, because SQLite hands back 0.0 when a NULL is read as a double
  // and the sale would show a plausible but false amount.
  double real(int column, std::string_view name) const {
    if (statement_.isNull(column)) failNull(name);
    return statement_.columnDouble(column);
  }
  // The cell holds whole Unix seconds. Without the check a NULL would read as 0 and date the sale
  // to 1970.
  DateTime dateTime(int column, std::string_view name) const {
    if (statement_.isNull(column)) failNull(name);
    return DateTime::fromSeconds(statement_.columnInt64(column), false);
  }

  // Cells are read by bare position, so the numbers must follow the order of kSaleColumns. A NULL
  // in a required column throws, which ends the reading of the whole list and not just of this
  // sale.
  Sale sale() const {
    Sale out;
    out.id = requiredText(0, "id");
    out.subtotal = real(1, "subtotal");
    out.discount = real(2, "discount");
    out.discountType = text(3);
    out.discountValue = real(4, "discount_value");
    out.taxRate = real(5, "tax_rate");
    out.taxAmount = real(6, "tax_amount");
    out.total = real(7, "total");
    out.paymentMethod = requiredText(8, "payment_method");
    out.amountPaid = real(9, "amount_paid");
    out.change = real(10, "change");
    out.evidence = text(11);
    out.createdAt = dateTime(12, "created_at");
    out.workingTurnId = requiredText(13, "working_turn_id");
    out.currencyId = text(14);
    out.exchangeRate = real(15, "exchange_rate");
    out.customerId = text(16);
    out.servedByUserId = text(17);
    out.returnedTotal = real(18, "returned_total");
    // A NULL breakdown leaves the field at its default. Otherwise the field is assigned from the
    // cached entry, which stays in place for later sales with the same text.
    if (std::optional<std::string> breakdown = text(19)) out.taxBreakdown = taxBreakdown(std::move(*breakdown));
    return out;
  }

 private:
  // The name serves the message alone; the cell itself is found by position, so a wrong name here
  // misleads the reader of the error without changing what is read.
  [[noreturn]] static void failNull(std::string_view name) {
    throw std::invalid_argument("Null in the non-nullable column sales." + std::string(name));
  }
  template <class T>
  static T required(std::optional<T> value, std::string_view name) {
    // failNull does not return, so the dereference below is reached only with a value present.
    if (!value) failNull(name);
    return std::move(*value);
  }

  // Sales of the same basket store the same breakdown: each text is parsed once per list.
  const SaleTaxBreakdown& taxBreakdown(std::string text) const {
    // The text is parsed before it is moved into the map as the key. The reference returned stays
    // valid while more entries are added, since an unordered_map does not relocate its elements
    // when it grows.
    auto found = breakdowns_.find(text);
    if (found == breakdowns_.end()) {
      SaleTaxBreakdown parsed = SaleTaxBreakdown::fromColumnText(text);
      found = breakdowns_.emplace(std::move(text), std::move(parsed)).first;
    }
    return found->second;
  }

  const sqlite::Statement& statement_;
  // Mutable because the const readers fill it as they go. It lives as long as this object, which
  // is one call of readTransactions.
  mutable std::unordered_map<std::string, SaleTaxBreakdown> breakdowns_;
};

// Runs a query built by transactionListQuery and returns its rows in the query's order. When keys
// is given, it gains one entry per item in the same order, so the two vectors can be trimmed
// together.
std::vector<TransactionItem> readTransactions(DatabaseSession& session, const BoundStatement& query,
                                             std::vector<TransactionsPageKey>* keys = nullptr) {
  RowsById<User> users(session, "SELECT * FROM users WHERE id = ?");
  RowsById<Currency> currencies(session, "SELECT * FROM currencies WHERE id = ?");
  std::vector<TransactionItem> items;
  // The cache keeps a statement that is mid-result, so the look-ups above may use it meanwhile.
  sqlite::Statement& list = session.prepare(query.sql);
  // Covers every way out, including the exception that cells.sale() throws on an unexpected NULL,
  // so the session's statement is not left in the middle of a result.
  sqlite::ResetOnExit reset(list);
  list.bindAll(query.args);
  // Made once, outside the loop, so that its breakdown cache spans the whole list.
  const SaleCells cells(list);
  while (list.step()) {
    Sale sale = cells.sale();
    // The user and the currency are optional in the item: when a look-up yields nothing, the sale
    // is still listed without them.
    std::optional<User> user = users.find(sale.servedByUserId);
    std::optional<Currency> currency = currencies.find(sale.currencyId);
    // Must come before the next statement, which moves the sale away.
    if (keys != nullptr) keys->push_back({sale.createdAt.secondsSinceEpoch(), list.columnInt64(kRowidColumn)});
    items.push_back({std::move(sale), std::move(user), std::move(currency), list.columnInt64(kItemCountColumn)});
  }
  return items;
}

// The optional fields keep NULL apart from zero: no cash declared is not the same as 0 declared,
// and a missing time is not the epoch. The other fields read NULL as 0.
struct TurnRow {
  double initialCash = 0.0;
  std::optional<double> declaredCash;
  std::optional<std::int64_t> startTime;
  std::optional<std::int64_t> endTime;
  double initialTax = 0.0;
  double taxAmount = 0.0;
};

TurnRow readTurn(DatabaseSession& session, const std::string& turnId) {
  const sqlite::SqlValue id[] = {turnId};
  const auto rows = session.select(
      "SELECT initial_cash, declared_cash, start_time, end_time, initial_tax, tax_amount FROM working_turns "
      "WHERE id = ?",
      id);
  TurnRow turn;
  // An unknown turn gives zeros and no times instead of an error; with no start time, readReturns
  // then counts nothing.
  if (rows.empty()) return turn;
  const auto& row = rows.front();
  turn.initialCash = realOrZero(row.at("initial_cash"));
  if (!sqlite::isNull(row.at("declared_cash"))) turn.declaredCash = realOrZero(row.at("declared_cash"));
  if (!sqlite::isNull(row.at("start_time"))) turn.startTime = integerOrZero(row.at("start_time"));
  if (!sqlite::isNull(row.at("end_time"))) turn.endTime = integerOrZero(row.at("end_time"));
  turn.initialTax = realOrZero(row.at("initial_tax"));
  turn.taxAmount = realOrZero(row.at("tax_amount"));
  return turn;
}

// The first built-in method without evidence by sort order, else one labelled
// "Efectivo", else none.
std::optional<std::string> cashPaymentMethodId(DatabaseSession& session) {
  // Methods that share the lowest sort_order are not ordered any further, so which of them is
  // taken is left to SQLite.
  auto rows = session.select(
      "SELECT id FROM payment_methods WHERE is_built_in = 1 AND requires_evidence = 0 ORDER BY sort_order ASC "
      "LIMIT 1");
  if (rows.empty()) {
    const sqlite::SqlValue label[] = {std::string(kCashLabel)};
    rows = session.select("SELECT id FROM payment_methods WHERE label = ? LIMIT 1", label);
  }
  if (rows.empty()) return std::nullopt;
  // The id must be stored as text: std::get throws for a value of another type.
  return std::get<std::string>(rows.front().at(0));
}

struct ReturnsOfWindow {
  double total = 0.0;
  std::int64_t quantity = 0;
};

// Every return created in the turn's window, whatever sale it belongs to;
// an open turn's window has no end.
ReturnsOfWindow readReturns(DatabaseSession& session, const TurnRow& turn) {
  // Without a start the window would have no lower bound and would take in returns from before the
  // turn.
  if (!turn.startTime) return {};
  SqlConditions window;
  // Both ends are inclusive: for a turn from 1000 to 2000, returns at exactly 1000 and at 2000
  // count.
  window.add("r.created_at >= ?", {*turn.startTime});
  if (turn.endTime) window.add("r.created_at <= ?", {*turn.endTime});
  // Summed over the returns alone, so a return with several lines counts once.
  const auto total = session.select(window.statement("SELECT COALESCE(SUM(r.total), 0) AS t FROM sale_returns r"),
                                    window.args);
  // The same conditions fit here because this join also names sale_returns as r.
  const auto quantity = session.select(
      window.statement("SELECT COALESCE(SUM(ri.quantity), 0) AS q FROM sale_return_items ri "
                       "INNER JOIN sale_returns r ON r.id = ri.return_id"),
      window.args);
  // An aggregate without GROUP BY gives one row even when nothing matches, and COALESCE turns its
  // NULL sum into 0, so front() has a row to read.
  return {realOrZero(total.front().at("t")), integerOrZero(quantity.front().at("q"))};
}

// Sales and sold lines are chosen by the turn's id, but returns by the turn's time window. A
// return made now for a sale of an earlier turn therefore lowers this turn's expected cash, not
// that of the earlier one.
ZReport readZReport(DatabaseSession& session, const std::string& turnId) {
  const TurnRow turn = readTurn(session, turnId);
  const std::optional<std::string> cashId = cashPaymentMethodId(session);
  const sqlite::SqlValue id[] = {turnId};

  ZReport report;
  // Gathered over all methods as a stand-by for a turn whose own row holds no tax.
  double salesTax = 0.0;
  for (const auto& row : session.select(
           "SELECT COALESCE(SUM(total), 0) AS total, COUNT(*) AS count, COALESCE(SUM(tax_amount), 0) AS tax, "
           "payment_method AS pm FROM sales WHERE working_turn_id = ? GROUP BY payment_method",
           id)) {
    const double total = realOrZero(row.at("total"));
    report.total += total;
    report.count += integerOrZero(row.at("count"));
    salesTax += realOrZero(row.at("tax"));
    report.byMethod[textOrEmpty(row.at("pm"))] = total;
  }
  if (cashId) {
    // Looked up with find, as operator[] would add a zero entry for cash to byMethod in a turn
    // without cash sales.
    const auto cash = report.byMethod.find(*cashId);
    if (cash != report.byMethod.end()) report.cashSales = cash->second;
  }

  const ReturnsOfWindow returns = readReturns(session, turn);
  // Counts units as sold, not lines; returned units are not taken off here, as they have their own
  // figure in returnsQuantity.
  const auto items = session.select(
      "SELECT COALESCE(SUM(si.quantity), 0) AS q FROM sale_items si INNER JOIN sales s ON s.id = si.sale_id "
      "WHERE s.working_turn_id = ?",
      id);

  report.initialCash = turn.initialCash;
  report.initialTax = turn.initialTax;
  // The report has no state for cash not yet declared: it shows as 0, so the difference is then
  // the whole expected cash with its sign turned.
  report.declaredCash = turn.declaredCash.value_or(0.0);
  // readTurn reads a NULL tax as 0, so both a missing and a zero amount fall back to the sum over
  // the sales.
  report.taxAmount = turn.taxAmount != 0.0 ? turn.taxAmount : salesTax;
  report.returnsTotal = returns.total;
  report.returnsQuantity = returns.quantity;
  report.itemsQuantity = integerOrZero(items.front().at("q"));
  // With 100 at the start, 250 in cash sales and 30 returned, 320 is expected; if 315 is declared,
  // the difference below is -5. A negative difference means less cash was declared than expected.
  report.expectedCash = report.initialCash + report.cashSales - report.returnsTotal;
  report.difference = report.declaredCash - report.expectedCash;
  return report;
}

}  // namespace

namespace {

// Narrows the filter's own conditions. An absent id adds nothing, while a present one is compared
// even if it is empty. The columns carry the alias s, which the list's statement gives to sales.
SqlConditions listConditions(const TransactionFilter& filter, const std::optional<std::string>& workingTurnId,
                             const std::optional<std::string>& customerId) {
  SqlConditions conditions = transactionConditions(filter);
  if (workingTurnId) conditions.add("s.working_turn_id = ?", {*workingTurnId});
  if (customerId) conditions.add("s.customer_id = ?", {*customerId});
  return conditions;
}

}  // namespace

// Does its work at once on the session it is given, so the one-off read and the watched list share
// it and cannot drift apart.
std::vector<TransactionItem> SalesDao::getTransactionsOn(DatabaseSession& session, const TransactionFilter& filter,
                                                         const std::optional<std::string>& workingTurnId,
                                                         const std::optional<std::string>& customerId) {
  return readTransactions(session, transactionListQuery(listConditions(filter, workingTurnId, customerId), filter.limit,
                                                        isGivenText(filter.searchQuery)));
}

Task<std::vector<TransactionItem>> SalesDao::getTransactions(TransactionFilter filter,
                                                             std::optional<std::string> workingTurnId,
                                                             std::optional<std::string> customerId) {
  // The arguments are moved into the callback, which then owns all it reads and does not depend on
  // the caller's objects while it waits to run.
  auto read = db().run({}, [filter = std::move(filter), workingTurnId = std::move(workingTurnId),
                            customerId = std::move(customerId)](DatabaseSession& session) {
    return getTransactionsOn(session, filter, workingTurnId, customerId);
  });
  co_return co_await std::move(read);
}

TransactionsListPage SalesDao::transactionsPageOn(DatabaseSession& session, const TransactionFilter& filter,
                                             const std::optional<TransactionsPageKey>& after, std::int64_t size) {
  SqlConditions conditions = transactionConditions(filter);
  // A row value against the order's own pair, so the time index starts right after the key.
  if (after) conditions.add("(s.created_at, s.rowid) < (?, ?)", {after->createdAt, after->rowid});
  // At least 1, so that after the extra row is dropped below there is still a key left to continue
  // from.
  const std::int64_t shown = std::max<std::int64_t>(size, 1);
  TransactionsListPage page;
  // One row more than the page tells whether another page follows.
  page.items = readTransactions(session, transactionListQuery(conditions, shown + 1, isGivenText(filter.searchQuery)),
                                &page.keys);
  // For a size of 20, 21 rows are asked for. If 21 come, the last is dropped and next becomes the
  // key of the 20th, so the following page starts with the dropped sale. With 20 or fewer, next
  // stays unset and the list ends here.
  if (static_cast<std::int64_t>(page.items.size()) > shown) {
    page.items.pop_back();
    page.keys.pop_back();
    page.next = page.keys.back();
  }
  return page;
}

// Reads a later page and so requires a key, normally the next of the page before; the first page
// comes from watchTransactionsFirstPage, which passes none.
Task<TransactionsListPage> SalesDao::getTransactionsPage(TransactionFilter filter, TransactionsPageKey after,
                                                     std::int64_t size) {
  auto read = db().run({}, [filter = std::move(filter), after, size](DatabaseSession& session) {
    return transactionsPageOn(session, filter, after, size);
  });
  co_return co_await std::move(read);
}

Stream<TransactionsListPage> SalesDao::watchTransactionsFirstPage(TransactionFilter filter, std::int64_t size) {
  // Users and currencies are named beside sales because each item carries a row of both.
  return watchQuery<TransactionsListPage>(db(), {"sales", "users", "currencies"},
                                      [filter = std::move(filter), size](DatabaseSession& session) {
                                        return transactionsPageOn(session, filter, std::nullopt, size);
                                      });
}

// Reads whole rows and does not depend on the positions of kSaleColumns. Sales of the same second
// come in no set order here, unlike in the transactions list.
Stream<std::vector<Sale>> SalesDao::watchAllSales() {
  return watchQuery<std::vector<Sale>>(db(), {"sales"}, [](DatabaseSession& session) {
    return rowsAs<Sale>(session.select("SELECT * FROM sales ORDER BY created_at DESC"));
  });
}

Stream<std::vector<TransactionItem>> SalesDao::watchTransactions(TransactionFilter filter) {
  return watchQuery<std::vector<TransactionItem>>(
      db(), {"sales", "users", "currencies"},
      [filter = std::move(filter)](DatabaseSession& session) { return getTransactionsOn(session, filter); });
}

// Uses the list's own query, so a single item is filled exactly as it is in the list; an unknown
// id gives nullopt.
Task<std::optional<TransactionItem>> SalesDao::getTransactionById(std::string id) {
  SqlConditions conditions;
  conditions.add("s.id = ?", {std::move(id)});
  auto read = db().run({}, [query = transactionListQuery(conditions)](DatabaseSession& session) {
    return readTransactions(session, query);
  });
  std::vector<TransactionItem> items = co_await std::move(read);
  if (items.empty()) co_return std::nullopt;
  co_return std::move(items.front());
}

// No LIMIT is added as it is for the list, so the totals cover every sale that matches: with a
// limit of 50 and 80 matches, the count is 80. The totals are those of the sales as charged, with
// returns not taken off.
SalesSummary SalesDao::transactionsSummaryOn(DatabaseSession& session, const TransactionFilter& filter) {
  // One pass: the totals and counts by method, which add up to the whole.
  const SqlConditions conditions = transactionConditions(filter);
  SalesSummary summary;
  for (const auto& row : session.select(
           conditions.statement("SELECT s.payment_method AS pm, COALESCE(SUM(s.total), 0) AS t, COUNT(*) AS cnt "
                                "FROM sales s",
                                " GROUP BY s.payment_method"),
           conditions.args)) {
    const double total = realOrZero(row.at("t"));
    summary.totalSales += total;
    summary.count += integerOrZero(row.at("cnt"));
    summary.byMethod[textOrEmpty(row.at("pm"))] = total;
  }
  return summary;
}

Stream<SalesSummary> SalesDao::watchTransactionsSummary(TransactionFilter filter) {
  return watchQuery<SalesSummary>(db(), {"sales", "users"}, [filter = std::move(filter)](DatabaseSession& session) {
    return transactionsSummaryOn(session, filter);
  });
}

ZReport SalesDao::zReportOn(DatabaseSession& session, const std::string& workingTurnId) {
  return readZReport(session, workingTurnId);
}

Stream<ZReport> SalesDao::watchZReport(std::string workingTurnId) {
  // The turn's row, its sales, their lines, the returns and the returned lines each feed a figure
  // of the report, so a new source in readZReport has to be considered here too.
  return watchQuery<ZReport>(db(), {"working_turns", "sales", "sale_items", "sale_returns", "sale_return_items"},
                             [turnId = std::move(workingTurnId)](DatabaseSession& session) {
                               return zReportOn(session, turnId);
                             });
}

}  // namespace tarvex
