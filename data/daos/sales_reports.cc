// SPDX-License-Identifier: MIT
// The report reads of the sales: summaries, growth, rankings, daily,
// per-user and per-weekday totals, customers and the inventory value (profit
// is read in sales_profit.cc, dead stock in sales_dead_stock.cc).
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "data/daos/sales_dao.h"
#include "data/daos/sales_read_statements.h"
#include "data/database/query_watcher.h"
#include "data/sqlite/row_tap.h"
#include "data/sqlite/statement.h"

namespace tarvex {
namespace {

using namespace sales_statements;

// 2,592,000 seconds. It is the window length as soon as either end of the range is missing, not
// only when both are.
constexpr std::int64_t kDefaultGrowthWindowSeconds = 30 * 24 * 60 * 60;
constexpr std::string_view kDeletedProductName = "Producto eliminado";
constexpr std::string_view kNoCode = "-";

// One report statement: fixed text, bound values.
struct ReportQuery {
  // Its placeholders are filled from `args` by position, so text and values must be extended in
  // the same order.
  std::string sql;
  std::vector<sqlite::SqlValue> args;

  std::vector<sqlite::QueryRow> run(DatabaseSession& session) const { return session.select(sql, args); }
};

// `tail` follows the conditions, so it starts with a space, and a value for a placeholder in it
// has to be appended after the range's own values.
ReportQuery reportQuery(const SqlConditions& range, const std::string& head, const std::string& tail = {}) {
  return {range.statement(head, tail), range.args};
}

// A watched report: `read` over the range, again after each write to `reads`.
template <class T>
Stream<T> watchRange(AppDatabase& database, TableSet reads, std::optional<DateTime> startDate,
                     std::optional<DateTime> endDate,
                     T (*read)(DatabaseSession&, std::optional<DateTime>, std::optional<DateTime>)) {
  // The dates are captured by value because the lambda runs again long after the caller has
  // returned. `read` is a plain function pointer, so a report with a further argument, such as a
  // limit, calls watchQuery itself.
  return watchQuery<T>(database, std::move(reads),
                       [startDate, endDate, read](DatabaseSession& session) { return read(session, startDate, endDate); });
}

// Sums the gross totals: `returned_total` is not taken off here, whereas getSalesSummaryOn
// subtracts it. COALESCE turns the null that SUM gives over no rows into 0.
double sumOfTotals(DatabaseSession& session, const SqlConditions& range) {
  const auto rows = reportQuery(range, "SELECT COALESCE(SUM(total), 0) AS t FROM sales").run(session);
  return rows.empty() ? 0.0 : realOrZero(rows.front().at("t"));
}

// The range of a growth report and the window of the same length before it.
struct GrowthWindows {
  SqlConditions current;
  SqlConditions previous;
};

// Three cases: a previous window given by the caller is used as it is; with a start, the previous
// window ends just before it; without one, both windows are laid out backwards from `now`. For a
// start of 1000 and an end of 1600 the length is 600 and the previous window runs from 399 to 999.
GrowthWindows growthWindows(const std::optional<DateTime>& startDate, const std::optional<DateTime>& endDate,
                            const std::optional<SalesGrowthWindow>& previous, DateTime now) {
  if (previous) {
    GrowthWindows windows{createdAtRange(startDate, endDate), createdAtRange(previous->start, previous->end)};
    return windows;
  }
  const std::int64_t length = startDate && endDate
                                  ? endDate->secondsSinceEpoch() - startDate->secondsSinceEpoch()
                                  : kDefaultGrowthWindowSeconds;
  // The second before the start, so a sale made exactly at the start counts on the current side
  // only.
  const std::int64_t previousEnd = startDate ? startDate->secondsSinceEpoch() - 1 : now.secondsSinceEpoch() - length;
  GrowthWindows windows{createdAtRange(startDate, endDate), {}};
  // Without a start the current side is the window after the previous one
  // (the last 30 days), not the whole history; its end stays open so that
  // new sales keep counting.
  if (!startDate) windows.current.add("created_at > ?", {previousEnd});
  windows.previous.add("created_at >= ?", {previousEnd - length});
  // Inclusive, and the partner of the strict `>` above: a sale at exactly `previousEnd` falls in
  // the previous window and not in both.
  windows.previous.add("created_at <= ?", {previousEnd});
  return windows;
}

// The whole second of a sale's time handed to a tap; none for a time that
// is no number (a text or a blob), which lies on no day, as in the ranges
// the other reports read.
std::optional<std::int64_t> secondOfTime(const sqlite::TapValues& values, int index) {
  // SQLite stores a type per value, not per column, so the storage class is checked for each sale
  // before its time is read as a number.
  switch (values.storageClass(index)) {
    case sqlite::StorageClass::integer: return values.int64(index);
    case sqlite::StorageClass::real: {
      // A second's fraction, where a peer stored one, still falls within the day.
      const double second = std::floor(values.real(index));
      // Converting a double outside the 64-bit range to an integer is undefined, and 9.0e18 lies
      // just below that limit of about 9.22e18. The comparison is written negated so that a NaN,
      // for which every comparison is false, is turned away too.
      if (!(std::fabs(second) < 9.0e18)) return std::nullopt;
      return static_cast<std::int64_t>(second);
    }
    default: return std::nullopt;
  }
}

// Each local day of the range with a sale, oldest first, with its total and
// count. One pass over the index of the sales' totals by time, each sale
// handed over inside SQLite's own loop and a day's bounds worked out once for
// all of its sales: a GROUP BY on the local date works out a date for every
// sale and sorts them, and a sum of each day between its bounds compares
// every entry with the day's end, twice the time of one pass over all time.
template <class Take>
void eachDaysTotal(DatabaseSession& session, const std::optional<DateTime>& startDate,
                   const std::optional<DateTime>& endDate, Take take) {
  SqlConditions range = createdAtRange(startDate, endDate);
  // A bound on the time already shuts out null times. Without any bound this condition does it, so
  // both cases hand the same kind of rows to the tap.
  if (range.parts.empty()) range.add("created_at IS NOT NULL");
  // COUNT is there to make SQLite call the tap function for each row within one step; its result
  // is not used. The order of the arguments fixes the indices read below: 0 is the time, 1 the
  // total.
  sqlite::Statement& sales = session.prepare(
      range.statement("SELECT COUNT(" + std::string(sqlite::kTapFunction) + "(created_at, total)) FROM sales"));
  const sqlite::ResetOnExit done(sales);
  sales.bindAll(range.args);
  struct DaySums {
    SalesDay day;
    double total = 0.0;
    std::int64_t count = 0;
  };
  // A map's nodes stay where they are when others are added, so `current` remains valid while new
  // days are inserted. A hash map of values or a vector would need that checked again.
  std::map<std::string, DaySums> byDay;  // by "YYYY-MM-DD", oldest first
  DaySums* current = nullptr;
  sqlite::runTapped(sales, [&](const sqlite::TapValues& sale) {
    const std::optional<std::int64_t> second = secondOfTime(sale, 0);
    if (!second) return;
    // Day bounds are worked out only when a sale leaves the current day. `first` belongs to the
    // day and `end` to the next one, hence `<` on one side and `>=` on the other.
    if (current == nullptr || *second < current->day.first || *second >= current->day.end) {
      SalesDay day = salesDayAround(*second);
      // If the day is already in the map, its sums are carried on, so the result does not depend
      // on sales arriving in time order. `day` is copied rather than moved because its text is the
      // key in the same call.
      current = &byDay.try_emplace(day.text, DaySums{.day = day}).first->second;
    }
    ++current->count;
    // A sale with a null total still counts as a sale but adds nothing to the sum.
    if (sale.storageClass(1) != sqlite::StorageClass::null) current->total += sale.real(1);
  });
  // Days are handed over only after the pass is complete, since a sum is not final before. Their
  // `first` and `end` are those of the whole day, even where the range cuts it and the sums cover
  // just a part.
  for (const auto& [text, sums] : byDay) take(sums.day, sums.total, sums.count);
}

SalesGrowth readGrowth(DatabaseSession& session, const GrowthWindows& windows) {
  SalesGrowth growth{.current = sumOfTotals(session, windows.current),
                     .previous = sumOfTotals(session, windows.previous)};
  // Left at its default when the previous window sold nothing, as there is nothing to divide by. A
  // previous total of 200 and a current one of 250 give 25.
  if (growth.previous > 0) growth.growthPct = (growth.current - growth.previous) / growth.previous * 100.0;
  return growth;
}

}  // namespace

SalesSummary SalesDao::getSalesSummaryOn(DatabaseSession& session, std::optional<DateTime> startDate,
                                         std::optional<DateTime> endDate) {
  // One pass by method off the index of the sales' figures by method; the
  // methods' figures add up to the whole.
  const SqlConditions range = createdAtRange(startDate, endDate);
  SalesSummary summary;
  double returned = 0.0;
  for (const auto& row : reportQuery(range,
                                     "SELECT payment_method AS pm, COALESCE(SUM(total), 0) AS t, COUNT(*) AS c, "
                                     "COALESCE(SUM(returned_total), 0) AS r FROM sales",
                                     " GROUP BY payment_method")
                             .run(session)) {
    const double total = realOrZero(row.at("t"));
    summary.totalSales += total;
    returned += realOrZero(row.at("r"));
    summary.count += integerOrZero(row.at("c"));
    // Kept gross, before returns. With cash at 100, of which 10 was returned, and card at 50, the
    // methods show 100 and 50 while `totalSales` ends at 140.
    summary.byMethod[textOrEmpty(row.at("pm"))] = total;
  }
  // Taken off once at the end, after the loop has gathered the returns of every method.
  summary.totalSales -= returned;
  return summary;
}

Stream<SalesSummary> SalesDao::watchSalesSummary(std::optional<DateTime> startDate, std::optional<DateTime> endDate) {
  return watchRange<SalesSummary>(db(), {"sales"}, startDate, endDate, getSalesSummaryOn);
}

Task<SalesSummary> SalesDao::getSalesSummary(DateTime startDate, DateTime endDate) {
  auto read = db().run({}, [startDate, endDate](DatabaseSession& session) {
    return getSalesSummaryOn(session, startDate, endDate);
  });
  co_return co_await std::move(read);
}

SalesGrowth SalesDao::salesGrowthOn(DatabaseSession& session, std::optional<DateTime> startDate,
                                    std::optional<DateTime> endDate, std::optional<SalesGrowthWindow> previous) {
  // The clock is read at each call, so without a start both windows move along with it.
  return readGrowth(session, growthWindows(startDate, endDate, previous, DateTime::now()));
}

// The conditions are built before the stream starts and reused for each new read, which is why
// this does not go through watchRange: that would call a function working the windows out again.
Stream<SalesGrowth> SalesDao::watchSalesGrowth(std::optional<DateTime> startDate, std::optional<DateTime> endDate,
                                               std::optional<SalesGrowthWindow> previous) {
  // Taken once: a stream that outlives the day keeps its previous window.
  return watchQuery<SalesGrowth>(db(), {"sales"},
                                 [windows = growthWindows(startDate, endDate, previous, DateTime::now())](
                                     DatabaseSession& session) { return readGrowth(session, windows); });
}

std::vector<TopProduct> SalesDao::topProductsOn(DatabaseSession& session, std::optional<DateTime> startDate,
                                                std::optional<DateTime> endDate, int limit) {
  // The lines are summed per product here (a GROUP BY sorts every line of
  // the period first), and only the products ranked are read.
  struct Sold {
    std::optional<std::string> productId;  // none: the lines of deleted products, together
    std::int64_t quantity = 0;
    double revenue = 0.0;
  };
  std::vector<Sold> sold;
  {
    // Maps a product to its place in `sold`. An index is kept and not a pointer, since the vector
    // moves its entries as it grows. An absent id is a key of its own, so lines without a product
    // gather in one entry.
    std::unordered_map<std::optional<std::string>, std::size_t> byProduct;
    sqlite::Statement& lines = rangeLines(session, startDate, endDate, "si.product_id, si.quantity, si.total");
    // Resets the statement when the block ends, also when a step throws, so it is no longer open
    // while the products are looked up below.
    const sqlite::ResetOnExit done(lines);
    while (lines.step()) {
      std::optional<std::string> productId;
      if (!lines.isNull(0)) productId = lines.columnText(0);
      // `sold.size()` is the place a new entry is about to take. The key is copied into the map,
      // which leaves `productId` intact to be moved into the entry on the next line.
      auto [found, added] = byProduct.try_emplace(productId, sold.size());
      if (added) sold.push_back({.productId = std::move(productId)});
      Sold& product = sold[found->second];
      product.quantity += lines.columnInt64(1);
      product.revenue += lines.columnDouble(2);
    }
  }
  // Most sold first; equal quantities in the order first sold.
  std::stable_sort(sold.begin(), sold.end(), [](const Sold& a, const Sold& b) { return a.quantity > b.quantity; });
  // A negative limit means no cap, and is tested first because the cast would turn it into a huge
  // number. Cutting before the look-ups keeps them to one per ranked product.
  if (limit >= 0 && sold.size() > static_cast<std::size_t>(limit)) sold.resize(static_cast<std::size_t>(limit));

  std::vector<TopProduct> products;
  products.reserve(sold.size());
  for (Sold& entry : sold) {
    TopProduct product{.quantity = entry.quantity, .revenue = entry.revenue};
    std::optional<sqlite::QueryRow> row;
    if (entry.productId) {
      // A copy, because the id is still needed: it is moved into the result once the product is
      // found.
      const sqlite::SqlValue id[] = {*entry.productId};
      auto rows = session.select("SELECT name AS pn, code AS pc FROM products WHERE id = ?", id);
      if (!rows.empty()) row = std::move(rows.front());
    }
    // Reached for lines without an id and also for an id whose product row is gone. The latter
    // keep an entry per id, so several rows may carry the deleted name, each with its own figures
    // and no `productId`.
    if (!row) {
      product.name = kDeletedProductName;
      product.code = kNoCode;
    } else {
      product.productId = std::move(*entry.productId);
      product.name = textOrEmpty(row->at("pn"));
      // Only a null code is replaced by the dash.
      product.code = sqlite::isNull(row->at("pc")) ? std::string(kNoCode) : textOrEmpty(row->at("pc"));
    }
    products.push_back(std::move(product));
  }
  return products;
}

Stream<std::vector<TopProduct>> SalesDao::watchTopProducts(std::optional<DateTime> startDate,
                                                           std::optional<DateTime> endDate, int limit) {
  // A renamed product changes the ranking's text without touching a line, so `products` is watched
  // too; `sales` is there because a line's time follows that of its sale.
  return watchQuery<std::vector<TopProduct>>(
      db(), {"sale_items", "products", "sales"},
      [startDate, endDate, limit](DatabaseSession& session) { return topProductsOn(session, startDate, endDate, limit); });
}

std::vector<SalesDayTotal> SalesDao::salesByDayOn(DatabaseSession& session, std::optional<DateTime> startDate,
                                                  std::optional<DateTime> endDate) {
  std::vector<SalesDayTotal> days;
  eachDaysTotal(session, startDate, endDate, [&](const SalesDay& day, double total, std::int64_t count) {
    // The date is the day's local midnight, so for a range that starts during a day the first
    // entry is dated before `startDate`.
    days.push_back({.count = count, .date = localDay(day.text), .total = total});
  });
  return days;
}

Stream<std::vector<SalesDayTotal>> SalesDao::watchSalesByDay(std::optional<DateTime> startDate,
                                                             std::optional<DateTime> endDate) {
  return watchRange<std::vector<SalesDayTotal>>(db(), {"sales"}, startDate, endDate, salesByDayOn);
}

std::vector<SalesDayMethodTotal> SalesDao::salesByDayByPaymentMethodOn(DatabaseSession& session,
                                                                       std::optional<DateTime> startDate,
                                                                       std::optional<DateTime> endDate) {
  std::vector<SalesDayMethodTotal> totals;
  for (const SalesDay& day : salesDaysOf(session, startDate, endDate)) {
    // The text is the same for each day and only the bound values change. GROUP BY alone promises
    // no order of the methods within a day; the days themselves come oldest first.
    sqlite::Statement& sums = session.prepare("SELECT payment_method, SUM(total) FROM sales WHERE " + salesOfTheDay() +
                                              " GROUP BY payment_method");
    // SQLite refuses to bind values to a statement that has been stepped and not reset, so this
    // must run at the end of each day, before the next bindDay.
    const sqlite::ResetOnExit done(sums);
    // Fills the three placeholders of salesOfTheDay: the first second, the next day's first second
    // and the range's last, which cuts the final day short.
    bindDay(sums, day);
    const DateTime date = localDay(day.text);
    while (sums.step()) {
      totals.push_back({.date = date, .methodKey = sums.isNull(0) ? std::string() : sums.columnText(0),
                        .total = sums.columnDouble(1)});
    }
  }
  return totals;
}

Stream<std::vector<SalesDayMethodTotal>> SalesDao::watchSalesByDayByPaymentMethod(std::optional<DateTime> startDate,
                                                                                  std::optional<DateTime> endDate) {
  return watchRange<std::vector<SalesDayMethodTotal>>(db(), {"sales"}, startDate, endDate,
                                                      salesByDayByPaymentMethodOn);
}

std::vector<SalesUserTotal> SalesDao::salesByTurnOn(DatabaseSession& session, std::optional<DateTime> startDate,
                                                    std::optional<DateTime> endDate) {
  // Summed by user id off the index of the sales' figures first; only then
  // is each user's name looked up, once.
  const auto rows = reportQuery(createdAtRange(startDate, endDate, "s."),
                                "SELECT u.name AS un, b.t AS t, b.c AS c FROM (SELECT s.served_by_user_id AS uid, "
                                "COALESCE(SUM(s.total), 0) AS t, COUNT(*) AS c FROM sales s",
                                " GROUP BY s.served_by_user_id) b INNER JOIN users u ON u.id = b.uid ORDER BY t DESC")
                        .run(session);
  std::vector<SalesUserTotal> totals;
  for (const auto& row : rows) {
    // The inner join drops sales without a user or whose user is gone, so these totals can add up
    // to less than the summary's.
    totals.push_back({.count = integerOrZero(row.at("c")),
                      .total = realOrZero(row.at("t")),
                      .userName = textOrEmpty(row.at("un"))});
  }
  return totals;
}

Stream<std::vector<SalesUserTotal>> SalesDao::watchSalesByTurn(std::optional<DateTime> startDate,
                                                               std::optional<DateTime> endDate) {
  // `users` is watched as well because the names shown come from there.
  return watchRange<std::vector<SalesUserTotal>>(db(), {"sales", "users"}, startDate, endDate, salesByTurnOn);
}

std::vector<SalesWeekdayTotal> SalesDao::salesByWeekdayOn(DatabaseSession& session, std::optional<DateTime> startDate,
                                                          std::optional<DateTime> endDate) {
  struct Sums {
    double total = 0.0;
    std::int64_t count = 0;
  };
  std::array<Sums, 7> byWeekday{};  // Sunday first, as strftime's %w counts
  eachDaysTotal(session, startDate, endDate, [&](const SalesDay& day, double total, std::int64_t count) {
    // ISO numbers run from Monday 1 to Sunday 7; the remainder sends Sunday to 0 and leaves the
    // others alone. Each slot sums that weekday over all weeks of the range and is not an average.
    Sums& weekday = byWeekday[static_cast<std::size_t>(isoWeekday(day.day) % 7)];
    weekday.total += total;
    weekday.count += count;
  });
  std::vector<SalesWeekdayTotal> totals;
  for (std::size_t weekday = 0; weekday < byWeekday.size(); ++weekday) {
    // Judged by the count and not the total, so a weekday whose sales sum to 0 is still listed.
    if (byWeekday[weekday].count == 0) continue;
    // Turns slot 0 back into ISO's 7. The entries keep the slots' order, so Sunday comes first
    // although its number is the highest.
    totals.push_back({.count = byWeekday[weekday].count,
                      .total = byWeekday[weekday].total,
                      .weekday = weekday == 0 ? 7 : static_cast<int>(weekday)});
  }
  return totals;
}

Stream<std::vector<SalesWeekdayTotal>> SalesDao::watchSalesByWeekday(std::optional<DateTime> startDate,
                                                                     std::optional<DateTime> endDate) {
  return watchRange<std::vector<SalesWeekdayTotal>>(db(), {"sales"}, startDate, endDate, salesByWeekdayOn);
}

Stream<std::vector<DeadStockProduct>> SalesDao::watchDeadStock(std::optional<DateTime> startDate,
                                                               std::optional<DateTime> endDate) {
  return watchRange<std::vector<DeadStockProduct>>(db(), {"products", "sale_items", "sales"}, startDate, endDate,
                                                   deadStockOn);
}

std::vector<TopCustomer> SalesDao::topCustomersOn(DatabaseSession& session, std::optional<DateTime> startDate,
                                                  std::optional<DateTime> endDate, int limit) {
  // The inner join leaves out sales without a customer, or whose customer is gone.
  ReportQuery query = reportQuery(createdAtRange(startDate, endDate, "s."),
                                  "SELECT s.customer_id AS cid, c.name AS cn, c.phone AS cp, SUM(s.total) AS t, "
                                  "COUNT(s.id) AS n FROM sales s INNER JOIN customers c ON c.id = s.customer_id",
                                  " GROUP BY s.customer_id, c.name, c.phone ORDER BY t DESC LIMIT ?");
  // The LIMIT placeholder is the last in the text, so its value goes in after the range's. SQLite
  // takes a negative limit as none.
  query.args.emplace_back(static_cast<std::int64_t>(limit));
  std::vector<TopCustomer> customers;
  for (const auto& row : query.run(session)) {
    TopCustomer customer{.customerId = textOrEmpty(row.at("cid")),
                         .name = textOrEmpty(row.at("cn")),
                         .purchaseCount = integerOrZero(row.at("n")),
                         .totalSpent = realOrZero(row.at("t"))};
    // A null phone leaves the field unset instead of becoming an empty text.
    if (!sqlite::isNull(row.at("cp"))) customer.phone = textOrEmpty(row.at("cp"));
    customers.push_back(std::move(customer));
  }
  return customers;
}

Stream<std::vector<TopCustomer>> SalesDao::watchTopCustomers(std::optional<DateTime> startDate,
                                                             std::optional<DateTime> endDate, int limit) {
  return watchQuery<std::vector<TopCustomer>>(
      db(), {"sales", "customers"},
      [startDate, endDate, limit](DatabaseSession& session) { return topCustomersOn(session, startDate, endDate, limit); });
}

// COUNT over a column skips nulls, which gives all three figures in one pass. Sales for customers
// A, A, B and none yield 4 sales, 3 with a customer, 1 without, 2 unique customers and a rate of
// 75.
CustomerStats SalesDao::customerStatsOn(DatabaseSession& session, std::optional<DateTime> startDate,
                                        std::optional<DateTime> endDate) {
  const auto rows =
      reportQuery(createdAtRange(startDate, endDate),
                  "SELECT COUNT(id) AS a, COUNT(customer_id) AS b, COUNT(DISTINCT customer_id) AS d FROM sales")
          .run(session);
  CustomerStats stats;
  if (rows.empty()) return stats;
  stats.totalSales = integerOrZero(rows.front().at("a"));
  stats.salesWithCustomer = integerOrZero(rows.front().at("b"));
  stats.salesWithoutCustomer = stats.totalSales - stats.salesWithCustomer;
  stats.uniqueCustomers = integerOrZero(rows.front().at("d"));
  // With no sales the rate keeps its default, as 0 divided by 0 would give NaN.
  if (stats.totalSales >= 1) {
    stats.assignmentRate = static_cast<double>(stats.salesWithCustomer) / static_cast<double>(stats.totalSales) * 100.0;
  }
  return stats;
}

Stream<CustomerStats> SalesDao::watchCustomerStats(std::optional<DateTime> startDate, std::optional<DateTime> endDate) {
  return watchRange<CustomerStats>(db(), {"sales"}, startDate, endDate, customerStatsOn);
}

InventoryValuation SalesDao::inventoryValuationOn(DatabaseSession& session) {
  // Expects a single figure under the alias `v`.
  const auto value = [&](std::string_view sql) {
    const auto rows = session.select(sql);
    return rows.empty() ? 0.0 : realOrZero(rows.front().at("v"));
  };
  // A row with a null stock or price yields a null product, which SUM skips; COALESCE covers the
  // case where no row is left. There is no range, as the figures are those of the stock at the
  // time of reading.
  InventoryValuation valuation{
      .ingredientsValue = value("SELECT COALESCE(SUM(stock * unitary_price_buy), 0) AS v FROM ingredients"),
      .productsValue = value("SELECT COALESCE(SUM(stock * unitary_price_buy), 0) AS v FROM products")};
  valuation.totalValue = valuation.productsValue + valuation.ingredientsValue;
  return valuation;
}

Stream<InventoryValuation> SalesDao::watchInventoryValuation() {
  return watchQuery<InventoryValuation>(db(), {"products", "ingredients"},
                                        [](DatabaseSession& session) { return inventoryValuationOn(session); });
}

}  // namespace tarvex
