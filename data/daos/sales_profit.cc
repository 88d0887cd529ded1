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

// One row per line of each sale in the range, and one without line columns
// for a sale without lines: the sales lead (a LEFT JOIN keeps them outside),
// so the lines of a sale come together.
constexpr std::string_view kSaleLinesForProfit =
    "SELECT s.rowid, s.created_at, s.total - s.tax_amount, si.product_id, si.total, si.quantity, "
    "si.returned_quantity FROM sales s LEFT JOIN sale_items si ON si.sale_id = s.id";
enum SaleLineColumn { kSaleRow, kSaleCreatedAt, kSaleCharged, kLineProduct, kLineTotal, kLineQuantity, kLineReturned };

struct SaleProfit {
  std::int64_t createdAt = 0;  ///< Unix seconds
  double revenue = 0.0;
  double cost = 0.0;
};

// Hands `take` the profit figures of each sale in the range, in the order the
// statement gives them. A sale's revenue is what it charged for its goods
// (its total less its tax, none below 0), spread over its lines in
// proportion to their totals as its returns are refunded: a cart discount
// lowers every line, a house-account sale earns nothing, and the revenue of a
// zero-cost sale is never above its net sales. Units
// returned leave a line's revenue at its own unit price and its cost at the
// product's present purchase price.
template <class Take>
void eachSaleProfit(DatabaseSession& session, const SqlConditions& range, std::string_view tail, Take take) {
  sqlite::Statement& lines = session.prepare(range.statement(std::string(kSaleLinesForProfit), std::string(tail)));
  const sqlite::ResetOnExit done(lines);
  lines.bindAll(range.args);
  PurchasePrices prices(session);
  std::optional<std::int64_t> saleRow;
  SaleProfit sale;
  double charged = 0.0;
  double lineTotals = 0.0;
  const auto finish = [&] {
    if (!saleRow) return;
    sale.revenue *= returnProrationRatio(lineTotals, charged);
    take(sale);
  };
  while (lines.step()) {
    const std::int64_t row = lines.columnInt64(kSaleRow);
    if (row != saleRow) {
      finish();
      saleRow = row;
      sale = SaleProfit{.createdAt = lines.columnInt64(kSaleCreatedAt)};
      // Never below nothing: a house-account sale keeps its tax but charges 0.
      charged = std::max(lines.columnDouble(kSaleCharged), 0.0);
      lineTotals = 0.0;
    }
    if (lines.isNull(kLineTotal)) continue;  // a sale without lines
    const double total = lines.columnDouble(kLineTotal);
    const std::int64_t quantity = lines.columnInt64(kLineQuantity);
    const std::int64_t kept = quantity - lines.columnInt64(kLineReturned);
    lineTotals += total;
    sale.revenue += kept == quantity || quantity <= 0
                        ? total
                        : total * static_cast<double>(kept) / static_cast<double>(quantity);
    if (const std::optional<double> price = prices.of(lines, kLineProduct)) {
      sale.cost += static_cast<double>(kept) * *price;
    }
  }
  finish();
}

}  // namespace

ProfitReport SalesDao::getProfitReportOn(DatabaseSession& session, std::optional<DateTime> startDate,
                                         std::optional<DateTime> endDate) {
  ProfitReport report;
  eachSaleProfit(session, createdAtRange(startDate, endDate, "s."), {}, [&](const SaleProfit& sale) {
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
                                                    std::optional<DateTime> endDate) {
  // Summed here rather than by a GROUP BY on the local date, which sorts
  // every line of the period and works out a date for each: the sales come
  // in time order off the time index, and a day's bounds are worked out once
  // for all of its sales. A sale without lines still has its day.
  std::map<std::string, ProfitDayTotal> byDay;  // by "YYYY-MM-DD", oldest first
  std::int64_t dayStart = 1;
  std::int64_t dayEnd = 0;
  ProfitDayTotal* day = nullptr;
  eachSaleProfit(session, createdAtRange(startDate, endDate, "s."), " ORDER BY s.created_at, s.id",
                 [&](const SaleProfit& sale) {
                   if (day == nullptr || sale.createdAt < dayStart || sale.createdAt >= dayEnd) {
                     const LocalDay local = localDayOf(DateTime::fromSeconds(sale.createdAt));
                     dayStart = localMoment(local).secondsSinceEpoch();
                     dayEnd = localMoment({local.year, local.month, local.day + 1}).secondsSinceEpoch();
                     char text[16];
                     std::snprintf(text, sizeof text, "%04d-%02d-%02d", local.year, local.month, local.day);
                     day = &byDay[text];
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
