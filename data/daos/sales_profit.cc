// SPDX-License-Identifier: MIT
// Profit: what the sales of a range charged for their goods against what the
// goods cost. The one computation behind the profit report and the profit of
// each day, on this device and for a server's terminals alike.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/daos/returns_dao.h"
#include "data/daos/sales_dao.h"
#include "data/daos/sales_read_statements.h"
#include "data/database/query_watcher.h"
#include "data/models/fixed_expense_due_dates.h"
#include "data/sqlite/statement.h"

namespace tarvex {
namespace {

using sales_statements::ProductIdHash;

// Each product's purchase price, read once per report: looked up with every
// line, the products cost a report over months of sales more than the lines.
class PurchasePrices {
 public:
  explicit PurchasePrices(DatabaseSession& session) : session_(session) {}

  /// The price of the product in `column` of the line; none for a line
  /// without product or one whose product is gone.
  std::optional<double> of(const sqlite::Statement& line, int column) {
    if (line.isNull(column)) return std::nullopt;
    // Looked up by the cell's own text: no string is made for a known product.
    const std::string_view id = line.columnTextView(column);
    auto found = prices_.find(id);
    if (found == prices_.end()) {
      std::optional<double> price = read(id);
      found = prices_.emplace(std::string(id), price).first;
    }
    return found->second;
  }

 private:
  std::optional<double> read(std::string_view id) {
    sqlite::Statement& price = session_.prepare("SELECT unitary_price_buy FROM products WHERE id = ?");
    const sqlite::ResetOnExit done(price);
    price.bind(1, id);
    if (!price.step()) return std::nullopt;
    return price.columnDouble(0);
  }

  DatabaseSession& session_;
  std::unordered_map<std::string, std::optional<double>, ProductIdHash, std::equal_to<>> prices_;
};

struct SaleProfit {
  std::int64_t createdAt = 0;  ///< Unix seconds
  double revenue = 0.0;
  double cost = 0.0;
};

// A sale's figures as its lines are added up. Its revenue is what it charged
// for its goods (its total less its tax, none below 0), spread over its lines
// in proportion to their totals as its returns are refunded: a cart discount
// lowers every line, a house-account sale earns nothing, and the revenue of a
// zero-cost sale is never above its net sales. Units returned leave a line's
// revenue at its own unit price and its cost at the product's present
// purchase price.
struct SaleInProgress {
  SaleProfit profit;
  double charged = 0.0;
  double lineTotals = 0.0;

  SaleInProgress(std::int64_t createdAt, double chargedForGoods)
      : profit{.createdAt = createdAt}, charged(std::max(chargedForGoods, 0.0)) {}

  // The line's columns from `from` on: product id, total, quantity, returned quantity.
  void addLine(const sqlite::Statement& line, int from, PurchasePrices& prices) {
    const double total = line.columnDouble(from + 1);
    const std::int64_t quantity = line.columnInt64(from + 2);
    const std::int64_t kept = quantity - line.columnInt64(from + 3);
    lineTotals += total;
    profit.revenue += kept == quantity || quantity <= 0
                          ? total
                          : total * static_cast<double>(kept) / static_cast<double>(quantity);
    if (const std::optional<double> price = prices.of(line, from)) profit.cost += static_cast<double>(kept) * *price;
  }

  const SaleProfit& finished() {
    profit.revenue *= returnProrationRatio(lineTotals, charged);
    return profit;
  }
};

// The sales of the range in time order, each with its lines looked up by its
// time, then its id among the lines of that second, so the lines of sales made
// one after another are read side by side. The "+" on the id keeps SQLite off
// the index by sale, whose pages a period's sales have spread out; the one on
// the time compares the stored values as they are (the lines' copy has no
// declared type), which lets the look-up use the lines' index by time.
template <class Take>
void seekEachSalesLines(DatabaseSession& session, const SqlConditions& range, Take take) {
  // One row per line of each sale, and one without line columns for a sale
  // without lines: the sales lead (a LEFT JOIN keeps them outside), so the
  // lines of a sale come together.
  sqlite::Statement& lines = session.prepare(range.statement(
      "SELECT s.rowid, s.created_at, s.total - s.tax_amount, si.product_id, si.total, si.quantity, "
      "si.returned_quantity FROM sales s LEFT JOIN sale_items si ON si.sold_at = +s.created_at AND +si.sale_id = s.id",
      " ORDER BY s.created_at, s.id"));
  const sqlite::ResetOnExit done(lines);
  lines.bindAll(range.args);
  PurchasePrices prices(session);
  std::optional<std::int64_t> saleRow;
  std::optional<SaleInProgress> sale;
  while (lines.step()) {
    const std::int64_t row = lines.columnInt64(0);
    if (row != saleRow) {
      if (sale) take(sale->finished());
      saleRow = row;
      sale.emplace(lines.columnInt64(1), lines.columnDouble(2));
    }
    if (!lines.isNull(4)) sale->addLine(lines, 3, prices);  // else a sale without lines
  }
  if (sale) take(sale->finished());
}

// The sales of the range from the time index, then the range's lines once
// off their index by time, each matched with its sale here: no look-up for
// each sale. False, with nothing taken, when the range holds too many sales
// to be held.
template <class Take>
bool matchLinesWithSales(DatabaseSession& session, const std::optional<DateTime>& startDate,
                         const std::optional<DateTime>& endDate, std::int64_t mostSalesHeld, Take take) {
  const SqlConditions range = createdAtRange(startDate, endDate, "s.");
  std::vector<SaleInProgress> sales;
  std::unordered_map<std::string, std::size_t, ProductIdHash, std::equal_to<>> byId;
  {
    sqlite::Statement& heads = session.prepare(range.statement(
        "SELECT s.id, s.created_at, s.total - s.tax_amount FROM sales s", " ORDER BY s.created_at, s.id LIMIT ?"));
    const sqlite::ResetOnExit done(heads);
    heads.bindAll(range.args);
    heads.bind(static_cast<int>(range.args.size()) + 1, mostSalesHeld + 1);
    while (heads.step()) {
      if (static_cast<std::int64_t>(sales.size()) == mostSalesHeld) return false;
      byId.emplace(heads.columnText(0), sales.size());
      sales.emplace_back(heads.columnInt64(1), heads.columnDouble(2));
    }
  }
  PurchasePrices prices(session);
  sqlite::Statement& lines = sales_statements::rangeLines(
      session, startDate, endDate, "si.sale_id, si.product_id, si.total, si.quantity, si.returned_quantity");
  const sqlite::ResetOnExit done(lines);
  std::string lastSale;
  SaleInProgress* sale = nullptr;
  while (lines.step()) {
    const std::string_view saleId = lines.columnTextView(0);
    if (saleId != lastSale) {  // a sale's lines come together
      lastSale = saleId;
      const auto found = byId.find(saleId);
      sale = found == byId.end() ? nullptr : &sales[found->second];
    }
    if (sale != nullptr) sale->addLine(lines, 1, prices);
  }
  for (SaleInProgress& each : sales) take(each.finished());
  return true;
}

// Hands `take` the profit figures of each sale in the range, oldest first.
template <class Take>
void eachSaleProfit(DatabaseSession& session, const std::optional<DateTime>& startDate,
                    const std::optional<DateTime>& endDate, std::int64_t mostSalesHeld, Take take) {
  if (!matchLinesWithSales(session, startDate, endDate, mostSalesHeld, take)) {
    seekEachSalesLines(session, createdAtRange(startDate, endDate, "s."), take);
  }
}

}  // namespace

ProfitReport SalesDao::getProfitReportOn(DatabaseSession& session, std::optional<DateTime> startDate,
                                         std::optional<DateTime> endDate, std::int64_t mostSalesHeld) {
  ProfitReport report;
  eachSaleProfit(session, startDate, endDate, mostSalesHeld, [&](const SaleProfit& sale) {
    report.revenue += sale.revenue;
    report.cost += sale.cost;
    ++report.count;
  });
  report.profit = report.revenue - report.cost;
  return report;
}

Task<ProfitReport> SalesDao::getProfitReport(std::optional<DateTime> startDate, std::optional<DateTime> endDate) {
  auto read = db().run({}, [startDate, endDate](DatabaseSession& session) {
    return getProfitReportOn(session, startDate, endDate);
  });
  co_return co_await std::move(read);
}

Stream<ProfitReport> SalesDao::watchProfitReport(std::optional<DateTime> startDate, std::optional<DateTime> endDate) {
  return watchQuery<ProfitReport>(db(), {"sales", "sale_items", "products"}, [startDate, endDate](DatabaseSession& session) {
    return getProfitReportOn(session, startDate, endDate);
  });
}

std::vector<ProfitDayTotal> SalesDao::profitByDayOn(DatabaseSession& session, std::optional<DateTime> startDate,
                                                    std::optional<DateTime> endDate, std::int64_t mostSalesHeld) {
  // Summed here rather than by a GROUP BY on the local date, which sorts
  // every line of the period and works out a date for each: the sales come
  // oldest first, and a day's bounds are worked out once for all of its
  // sales. A sale without lines still has its day.
  std::map<std::string, ProfitDayTotal> byDay;  // by "YYYY-MM-DD", oldest first
  std::optional<sales_statements::SalesDay> current;
  ProfitDayTotal* day = nullptr;
  eachSaleProfit(session, startDate, endDate, mostSalesHeld, [&](const SaleProfit& sale) {
    if (!current || sale.createdAt < current->first || sale.createdAt >= current->end) {
      current = sales_statements::salesDayAround(sale.createdAt);
      day = &byDay[current->text];
    }
    day->revenue += sale.revenue;
    day->cost += sale.cost;
  });
  std::vector<ProfitDayTotal> days;
  days.reserve(byDay.size());
  for (auto& [text, total] : byDay) {
    total.date = sales_statements::localDay(text);
    total.profit = total.revenue - total.cost;
    days.push_back(total);
  }
  return days;
}

Stream<std::vector<ProfitDayTotal>> SalesDao::watchProfitByDay(std::optional<DateTime> startDate,
                                                               std::optional<DateTime> endDate) {
  return watchQuery<std::vector<ProfitDayTotal>>(
      db(), {"sales", "sale_items", "products"},
      [startDate, endDate](DatabaseSession& session) { return profitByDayOn(session, startDate, endDate); });
}

}  // namespace tarvex
