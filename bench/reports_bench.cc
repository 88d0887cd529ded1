// links: tarvex_presentation
// SPDX-License-Identifier: MIT
// The report and dashboard reads over two shops of 180 days: the demo café
// (shop 0) and a generated shop fifteen times its trade (shop 1: 150 sales a
// day of 3 lines, 200 products, one expense a day, a return every 50 sales).
// The second argument of each run names the shop.
//   Summary/<figure>/<all|30d>  each figure of the summary tab, all time and
//                               the last 30 days
//   SummaryTab/<all|30d>        the whole tab: its four figures one after another
//   DashboardRefresh            what a sale makes the dashboard read again:
//                               today's summary, top five, the history
//   RecommendationInputs        the sales-based inputs of the rules, all time
// Each read is one worker job awaited from the main loop, as the providers run them.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_support.h"
#include "demo_shop.h"
#include "data/daos/expenses_dao.h"
#include "data/daos/returns_dao.h"
#include "data/daos/sales_dao.h"
#include "data/database/app_database.h"
#include "data/database/schema_hooks.h"
#include "data/session/database_session.h"
#include "presentation/filters/report_date_range.h"

namespace {

using namespace tarvex;
using bench::BenchFolder;
using bench::runOnMainLoop;

// The generated shop's size follows from these: 180 days of 150 sales give 27,000 sales and, at 3
// lines each, 81,000 sale lines.
constexpr int kReportDays = 180;
constexpr int kReportSalesPerDay = 150;
constexpr int kReportLinesPerSale = 3;
constexpr int kReportProducts = 200;
// Seconds in a day. The 64-bit type keeps the date arithmetic built on it in 64 bits.
constexpr std::int64_t kReportDay = 86400;

// Fills an empty shop by plain arithmetic on the loop counters, without random numbers, so two
// runs differ only in the date they count back from. Users, payment methods, customers and
// products come first because the turns, expenses, sales and lines below name them by id.
void seedReportShop(DatabaseSession& s) {
  s.select("INSERT INTO users (id, name, password) VALUES ('ana', 'Ana', 'x'), ('leo', 'Leo', 'x')");
  s.select("INSERT INTO payment_methods (id, label) VALUES ('cash', 'Efectivo'), ('card', 'Tarjeta')");
  s.select("INSERT INTO customers (id, name) VALUES ('c1', 'Eva'), ('c2', 'Iván'), ('c3', 'Sol')");
  for (int p = 0; p < kReportProducts; ++p) {
    // The purchase price runs from 1 to 7 while the selling price stays 9, so the margin per unit
    // is between 2 and 8: product-8 costs 8 % 7 + 1 = 2 and earns 7.
    const sqlite::SqlValue product[] = {"product-" + std::to_string(p), "Product " + std::to_string(p),
                                        static_cast<double>(p % 7 + 1)};
    s.select("INSERT INTO products (id, name, stock, unitary_price_buy, unitary_price_sell) VALUES (?, ?, 100, ?, 9)",
             product);
  }
  // Day 0 starts 180 days before now, so day 179 starts one day before now. Its last sale comes
  // 149 * 300 = 44,700 seconds later, still 41,700 seconds in the past, so no row is dated in the
  // future.
  const std::int64_t firstDay = DateTime::now().secondsSinceEpoch() - std::int64_t{kReportDays} * kReportDay;
  for (int day = 0; day < kReportDays; ++day) {
    const std::string turn = "turn-" + std::to_string(day);
    const std::int64_t start = firstDay + std::int64_t{day} * kReportDay;
    // Odd days belong to ana and even days to leo. The sales header below repeats the same test,
    // so a turn's sales are served by the user who opened it.
    const sqlite::SqlValue row[] = {turn, day % 2 ? "ana" : "leo", start};
    s.select("INSERT INTO working_turns (id, opened_by_user_id, start_time, initial_cash) VALUES (?, ?, ?, 100)", row);
    const sqlite::SqlValue expense[] = {"expense-" + std::to_string(day), start};
    s.select("INSERT INTO expenses (id, category, description, amount, user_id, created_at) "
             "VALUES (?, 'Rent', '-', 40, 'ana', ?)",
             expense);
    for (int sale = 0; sale < kReportSalesPerDay; ++sale) {
      const std::string saleId = turn + "-" + std::to_string(sale);
      // Sales are five minutes apart. Every third one (0, 3, 6...) is paid by card, the rest in
      // cash. Every fourth one has a customer: sale 0 gets c1, sale 4 gets c2, sale 8 gets c3 and
      // sale 12 c1 again. The others store NULL, and both branches are spelled as SqlValue to give
      // the conditional one type.
      const sqlite::SqlValue header[] = {saleId, sale % 3 ? "cash" : "card", turn, start + sale * 300,
                                         day % 2 ? "ana" : "leo",
                                         sale % 4 ? sqlite::SqlValue(nullptr) : sqlite::SqlValue("c" + std::to_string(sale % 3 + 1))};
      // The literal 27 is 3 lines of one unit at 9. It does not follow kReportLinesPerSale, so a
      // change to that constant or to the line price has to be made here too.
      s.select("INSERT INTO sales (id, total, payment_method, amount_paid, change, working_turn_id, created_at, "
               "served_by_user_id, customer_id) VALUES (?, 27, ?, 27, 0, ?, ?, ?, ?)",
               header);
      for (int line = 0; line < kReportLinesPerSale; ++line) {
        const sqlite::SqlValue item[] = {saleId + "-" + std::to_string(line), saleId,
                                         "product-" + std::to_string((sale * 7 + line * 13 + day) % kReportProducts)};
        s.select("INSERT INTO sale_items (id, sale_id, product_id, quantity, price, total) VALUES (?, ?, ?, 1, 9, 9)",
                 item);
      }
      // Sales 0, 50 and 100 of each day are returned a minute after they were made, 540 returns in
      // all. Each is worth 9, the price of one line.
      if (sale % 50 == 0) {
        const sqlite::SqlValue back[] = {saleId + "-r", saleId, start + sale * 300 + 60};
        s.select("INSERT INTO sale_returns (id, sale_id, reason, user_id, total, created_at) "
                 "VALUES (?, ?, 'damaged', 'ana', 9, ?)",
                 back);
      }
    }
  }
}

// The folder is declared before the database because its path is needed to open the file;
// destruction runs the other way, database first. The constructor seeds everything in a single
// transaction.
struct ReportShop {
  BenchFolder folder;
  std::unique_ptr<AppDatabase> db =
      std::make_unique<AppDatabase>(AppDatabase::Options{folder.file("shop.sqlite"), makeAppSchemaHooks(), false});
  ReportShop() { runOnMainLoop(db->runInTransaction({}, [](DatabaseSession& s) { seedReportShop(s); })); }
};

// Function-local statics build each shop on its first request and keep it until the process ends.
// Repeated calls of a benchmark function therefore share one seeded database, and a run filtered
// to shop 0 does not pay for generating shop 1. Any value other than 0 selects the generated shop.
AppDatabase& reportShop(std::int64_t which) {
  if (which == 0) {
    static BenchFolder folder;
    static const std::shared_ptr<AppDatabase> cafe = bench::buildDemoShop(folder.file("cafe.sqlite"));
    return *cafe;
  }
  static ReportShop shop;
  return *shop.db;
}

// Bounds handed to the reads; both left empty stand for all time.
struct Period {
  std::optional<DateTime> start;
  std::optional<DateTime> end;
};

// The 30 days are a rolling window of 2,592,000 seconds ending now, not calendar days.
Period periodOf(bool last30) {
  if (!last30) return {};
  const DateTime now = DateTime::now();
  return {DateTime::fromSeconds(now.secondsSinceEpoch() - 30 * kReportDay), now};
}

// Common body of the benchmarks here. Argument 0 picks the period and argument 1 the shop, so each
// registration must supply both. The shop and the period are settled before the loop: building the
// database is not timed, and all iterations of a run read the same bounds.
template <class F>
void timeRead(benchmark::State& state, F read) {
  AppDatabase& db = reportShop(state.range(1));
  const Period p = periodOf(state.range(0) != 0);
  // The measured time includes the trip to the worker and back. The job captures locals by
  // reference, which works because runOnMainLoop returns only with the job's result.
  for (auto _ : state) benchmark::DoNotOptimize(runOnMainLoop(db.run({}, [&](DatabaseSession& s) { return read(s, p); })));
}

void BM_SummarySales(benchmark::State& state) {
  timeRead(state, [](DatabaseSession& s, const Period& p) { return SalesDao::getSalesSummaryOn(s, p.start, p.end); });
}
void BM_SummaryProfit(benchmark::State& state) {
  timeRead(state, [](DatabaseSession& s, const Period& p) { return SalesDao::getProfitReportOn(s, p.start, p.end); });
}
// The valuation takes no dates, so the period is ignored and the registration below passes only 0
// for it.
void BM_SummaryInventory(benchmark::State& state) {
  timeRead(state, [](DatabaseSession& s, const Period&) { return SalesDao::inventoryValuationOn(s); });
}
void BM_SummaryGrowth(benchmark::State& state) {
  timeRead(state, [](DatabaseSession& s, const Period& p) { return SalesDao::salesGrowthOn(s, p.start, p.end); });
}
// All four figures are read inside one job, so the trip to the worker is paid once rather than
// four times.
void BM_SummaryTab(benchmark::State& state) {
  timeRead(state, [](DatabaseSession& s, const Period& p) {
    const auto sales = SalesDao::getSalesSummaryOn(s, p.start, p.end);
    const auto profit = SalesDao::getProfitReportOn(s, p.start, p.end);
    const auto value = SalesDao::inventoryValuationOn(s);
    const auto growth = SalesDao::salesGrowthOn(s, p.start, p.end);
    // The sum has no meaning as a figure; it takes something from each result so that none of the
    // reads goes unused.
    return sales.count + profit.count + static_cast<std::int64_t>(value.totalValue + growth.current);
  });
}
// ArgsProduct crosses the two lists, giving four runs: both periods on both shops.
BENCHMARK(BM_SummarySales)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SummaryProfit)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SummaryInventory)->ArgsProduct({{0}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SummaryGrowth)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SummaryTab)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

// Ignores the period argument: the first two reads are bounded by today and the history is
// unbounded.
void BM_DashboardRefresh(benchmark::State& state) {
  timeRead(state, [](DatabaseSession& s, const Period&) {
    // Taken once per job, so the summary and the top five cover the same day even if midnight
    // passes between them.
    const CalendarDay today = calendarDayOf(DateTime::now());
    const auto kpis = SalesDao::getSalesSummaryOn(s, startOfCalendarDay(today), endOfCalendarDay(today));
    const auto top = SalesDao::topProductsOn(s, startOfCalendarDay(today), endOfCalendarDay(today), 5);
    const auto history = SalesDao::salesByDayOn(s, std::nullopt, std::nullopt);
    return kpis.count + static_cast<std::int64_t>(top.size() + history.size());
  });
}
BENCHMARK(BM_DashboardRefresh)->ArgsProduct({{0}, {0, 1}})->Unit(benchmark::kMillisecond);

// Runs its reads one after another in a single job. The total mixes row counts with figures and
// serves only to keep each result in use.
void BM_RecommendationInputs(benchmark::State& state) {
  timeRead(state, [](DatabaseSession& s, const Period& p) {
    std::size_t n = 0;
    // Growth has no rows to count, so the comparison adds 0 or 1.
    n += static_cast<std::size_t>(SalesDao::salesGrowthOn(s, p.start, p.end).current > 0);
    n += SalesDao::topProductsOn(s, p.start, p.end, 3).size();
    n += SalesDao::deadStockOn(s, p.start, p.end).size();
    n += ReturnsDao::returnsSummaryOn(s, p.start, p.end).byReason.size();
    n += ExpensesDao::expensesByCategoryOn(s, p.start, p.end).size();
    n += SalesDao::salesByWeekdayOn(s, p.start, p.end).size();
    n += SalesDao::salesByTurnOn(s, p.start, p.end).size();
    n += SalesDao::salesByDayOn(s, p.start, p.end).size();
    n += static_cast<std::size_t>(SalesDao::getProfitReportOn(s, p.start, p.end).count);
    n += static_cast<std::size_t>(SalesDao::getSalesSummaryOn(s, p.start, p.end).count);
    // The top products are read a second time with a limit of 10, after the limit of 3 above, so
    // both queries are part of the cost.
    n += SalesDao::topProductsOn(s, p.start, p.end, 10).size();
    n += SalesDao::topCustomersOn(s, p.start, p.end, 10).size();
    n += static_cast<std::size_t>(SalesDao::customerStatsOn(s, p.start, p.end).totalSales);
    return n;
  });
}
// Registered for both periods, so the last 30 days are measured as well as all time.
BENCHMARK(BM_RecommendationInputs)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
