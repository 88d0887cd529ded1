// links: tarvex_data
// SPDX-License-Identifier: MIT
// The transactions screen's and the reports' reads over a busy café's years of trade
// (bench/checkout_history.h: 548 sales a day of five lines, random version-4
// ids), at 100,000 and 1,000,000 stored sales, each beside the hand-written
// query of the same answer on a plain SQLite connection to the same file, in
// turns. Counters: dao_ms and raw_ms (the medians), ratio (dao over raw).
//   FirstPage     the list's first 50 sales                   (goal at 1M: under 20 ms)
//   NextPage      the 50 after the 5,000th sale, by its key   (goal at 1M: under 20 ms)
//   SearchPage    the first 50 whose user, reference or id holds "an" (goal: under 50 ms)
//   Summary       the figures row of all time: one aggregate
//   ScrollMemory  200 pages read one after another, kept as the screen keeps
//                 them; rss_growth_MB what the process grew by (flat: the same at both sizes)
//   Month/<figure>  each report figure over the last 30 days (goal at 1M: under 50 ms)
//   DailyChart    the total and count of every local day of all time, five times (goal at 1M: under 200 ms)
// The history file takes about 1.9 kB a stored sale; a size without room is skipped.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "checkout_history.h"
#include "checkout_shop.h"
#include "data/daos/sales_dao.h"
#include "data/database/app_database.h"
#include "data/database/connection_settings.h"
#include "data/database/schema_hooks.h"
#include "data/session/database_session.h"
#include "data/sqlite/connection.h"
#include "data/sqlite/statement.h"
#include "raw_transactions_page.h"

namespace {

using namespace tarvex;
using bench::runOnMainLoop;

// One seeded database file with two ways into it: db, which the DAO side reads through, and raw, a
// read-only connection for the hand-written queries. The constructor seeds through db before it
// opens raw. The order of the members matters, as they are destroyed in reverse: statements, then
// the connection they were prepared on, then db, and the folder last.
struct History {
  explicit History(int storedSales) {
    const std::string file = folder.file("history.sqlite");
    db = std::make_unique<AppDatabase>(AppDatabase::Options{file, makeAppSchemaHooks(), false});
    // One transaction for the whole history, so the inserts share a single commit. The user goes
    // in first because the shop's and the history's statements are built with its id.
    runOnMainLoop(db->runInTransaction({"users", "sales", "sale_items"}, [storedSales](DatabaseSession& s) {
      const std::vector<bench::BenchCart> carts = {{.id = "cart", .preSaleId = "first"}};
      s.execute("INSERT INTO users (id, name, password) VALUES ('ana', 'Ana', 'x')");
      for (const std::string& sql : bench::checkoutShopSql("ana", carts)) s.execute(sql);
      for (const std::string& sql : bench::checkoutHistorySql(carts.front(), "ana", storedSales)) s.execute(sql);
    }));
    // ANALYZE stores the statistics the query planner chooses indexes by. It runs once the rows
    // are in, and before raw is opened, so that both sides plan with the same statistics.
    runOnMainLoop(db->customStatement("ANALYZE"));
    raw = std::make_unique<sqlite::Connection>(file, sqlite::OpenMode::readOnly);
    // A negative cache_size counts KiB instead of pages, so the size of this cache does not depend
    // on the file's page size.
    raw->exec("PRAGMA cache_size = " + std::to_string(-kPageCacheKibibytes));
  }
  ~History() { runOnMainLoop(db->close()); }

  // Gives the statement for this SQL text, compiled on first use and kept, so later turns do not
  // pay for the compiling. The reset makes it ready to run from its first row again. The same text
  // gives the same statement, so a caller must be done with it before asking again; the reference
  // itself stays valid as the map grows.
  sqlite::Statement& prepare(const std::string& sql) {
    auto found = statements.find(sql);
    if (found == statements.end()) found = statements.emplace(sql, sqlite::Statement(*raw, sql)).first;
    found->second.reset();
    return found->second;
  }

  bench::BenchFolder folder;
  std::unique_ptr<AppDatabase> db;
  std::unique_ptr<sqlite::Connection> raw;
  std::map<std::string, sqlite::Statement> statements;
};

// Builds the history of the size in the benchmark's argument on first use and keeps it until the
// process ends, so all benchmarks of that size share one file. On null the state is already marked
// as skipped, and the caller must return without running its loop.
History* historyOf(benchmark::State& state) {
  static std::map<int, std::unique_ptr<History>> built;
  const int storedSales = static_cast<int>(state.range(0));
  // A size that was refused leaves a null entry here, so the next benchmark of that size checks
  // the disk again.
  auto& history = built[storedSales];
  if (!history) {
    std::error_code error;
    const auto space = std::filesystem::space(std::filesystem::temp_directory_path(), error);
    // Room is asked for at 2,500 bytes a sale plus the reserve: 1.75 GB for 100,000 sales, 4 GB
    // for 1,000,000. A failed query of the disk counts as no room.
    if (error || static_cast<double>(space.available) < 2.5e3 * storedSales + 1.5e9) {  // 1.5 GB left over
      state.SkipWithError("not enough free disk space for this history");
      return nullptr;
    }
    history = std::make_unique<History>(storedSales);
  }
  return history.get();
}

template <class Program, class Raw>
void besideRaw(benchmark::State& state, Program program, Raw raw) {
  // Building the history can take long, but it happens before the loop and so is in no measured
  // time.
  History* history = historyOf(state);
  if (history == nullptr) return;
  bench::TimedInTurns turns;
  for (auto _ : state) {
    state.SetIterationTime(turns.run(
        [&] {
          // The DAO side includes the way to the database job and back, while the raw query runs
          // directly on this thread. The captures by reference hold because runOnMainLoop returns
          // only with the job's result.
          benchmark::DoNotOptimize(runOnMainLoop(history->db->run({}, [&](DatabaseSession& s) { return program(s); })));
        },
        [&] { benchmark::DoNotOptimize(raw(*history)); }));
  }
  // The medians come in microseconds.
  state.counters["dao_ms"] = turns.firstMedian() / 1000.0;
  state.counters["raw_ms"] = turns.secondMedian() / 1000.0;
  state.counters["ratio"] = turns.ratio();
}

// The raw side's condition "1" is true for every row, the counterpart of the empty filter.
void BM_FirstPage(benchmark::State& state) {
  besideRaw(
      state, [](DatabaseSession& s) { return SalesDao::transactionsPageOn(s, {}, std::nullopt, 50).items.size(); },
      [](History& raw) { return bench::rawTransactionsPage(raw, "1", {}); });
}

void BM_NextPage(benchmark::State& state) {
  History* history = historyOf(state);
  if (history == nullptr) return;
  // The key is read once, outside the timing: the last one of a page of 5,000 belongs to the
  // 5,000th sale. Both sides then continue from that same sale.
  const TransactionsPageKey after = runOnMainLoop(history->db->run({}, [](DatabaseSession& s) {
    return SalesDao::transactionsPageOn(s, {}, std::nullopt, 5000).keys.back();
  }));
  besideRaw(
      state, [&](DatabaseSession& s) { return SalesDao::transactionsPageOn(s, {}, after, 50).items.size(); },
      [&](History& raw) {
        // Compares the pair as a whole: an earlier created_at, or the same one with a smaller
        // rowid. After the key (1000, 7), the rows (1000, 6) and (999, 50) qualify but (1000, 7)
        // does not, so sales of the same second are neither repeated nor lost between pages.
        return bench::rawTransactionsPage(raw, "(s.created_at, s.rowid) < (?, ?)", {after.createdAt, after.rowid});
      });
}

void BM_SearchPage(benchmark::State& state) {
  besideRaw(
      state,
      [](DatabaseSession& s) {
        return SalesDao::transactionsPageOn(s, {.searchQuery = std::string("an")}, std::nullopt, 50).items.size();
      },
      [](History& raw) {
        // LIKE ignores the case of ASCII letters, so this pattern also finds the seeded user's
        // name, "Ana". It is bound three times, once for each column.
        const sqlite::SqlValue pattern = std::string("%an%");
        return bench::rawTransactionsPage(raw, "(s.evidence LIKE ? OR u.name LIKE ? OR s.id LIKE ?)",
                                          {pattern, pattern, pattern});
      });
}

void BM_Summary(benchmark::State& state) {
  besideRaw(
      state, [](DatabaseSession& s) { return SalesDao::transactionsSummaryOn(s, {}).count; },
      [](History& raw) {
        // One row for each payment method. Counts and sums are added into one number that means
        // nothing in itself; it makes the loop read every row.
        sqlite::Statement& sums = raw.prepare("SELECT COUNT(*), SUM(total) FROM sales GROUP BY payment_method");
        double sum = 0;
        while (sums.step()) sum += sums.columnDouble(0) + sums.columnDouble(1);
        return sum;
      });
}

void BM_ScrollMemory(benchmark::State& state) {
  History* history = historyOf(state);
  if (history == nullptr) return;
  for (auto _ : state) {
    // Taken after the history is there, so the building of it is not part of the growth.
    const double before = bench::residentMegabytes();
    std::vector<TransactionItem> shown;
    std::optional<TransactionsPageKey> next;
    for (int page = 0; page < 200; ++page) {
      // The first round has no key and reads the newest page; each later one continues from the
      // key the page before returned. 200 pages of 50 are 10,000 sales, well within the smaller
      // history, so the list does not run out.
      TransactionsListPage read = runOnMainLoop(history->db->run(
          {}, [next](DatabaseSession& s) { return SalesDao::transactionsPageOn(s, {}, next, 50); }));
      shown.insert(shown.end(), read.items.begin(), read.items.end());
      next = read.next;
    }
    // Measured while shown still holds all the rows, so they are part of the growth.
    state.counters["rss_growth_MB"] = bench::residentMegabytes() - before;
    state.counters["rows"] = static_cast<double>(shown.size());
  }
}

// The last 30 days of the history (its last sale is a day old).
struct Month {
  std::optional<DateTime> start;
  std::optional<DateTime> end;
  // The same two instants as epoch seconds, in the order of ?1 and ?2.
  std::vector<sqlite::SqlValue> bounds;
};

// The clock is read once, so the DAO and the raw query get exactly the same range. It is 30 times
// 86,400 = 2,592,000 seconds back from now, not a calendar month, and can touch 31 local days.
Month lastMonth() {
  const std::int64_t now = DateTime::now().secondsSinceEpoch();
  return {DateTime::fromSeconds(now - 30 * 86400), DateTime::fromSeconds(now), {now - 30 * 86400, now}};
}

// Runs the query to its end and adds up every column of every row, so that no value is left
// unread. Text columns such as the day go into the sum as well, so it is not a figure to compare
// with the DAO's. No rows give 0.
double rawSums(History& raw, const std::string& sql, const std::vector<sqlite::SqlValue>& args) {
  sqlite::Statement& statement = raw.prepare(sql);
  // Binding comes after the reset in prepare: SQLite refuses new values on a statement that is
  // still in the middle of a run.
  statement.bindAll(args);
  double sum = 0;
  while (statement.step()) {
    for (int i = 0; i < statement.columnCount(); ++i) sum += statement.columnDouble(i);
  }
  return sum;
}

// A report figure of the month beside its hand-written query, the range bound as ?1 and ?2.
template <class Program>
void monthFigure(benchmark::State& state, Program program, std::string raw) {
  const Month month = lastMonth();
  besideRaw(
      state, [&](DatabaseSession& s) { return program(s, month.start, month.end); },
      [&](History& history) { return rawSums(history, raw, month.bounds); });
}

// created_at holds epoch seconds; 'localtime' moves them to the local zone before the date is cut
// off, so a sale late in the evening counts for its local day.
constexpr const char* kRawDay = "DATE(s.created_at, 'unixepoch', 'localtime')";
// Both ends are inclusive. The leading space lets it follow a FROM or JOIN clause directly, and
// further conditions can be added with AND.
const std::string kInMonth = " WHERE s.created_at >= ?1 AND s.created_at <= ?2";

void BM_MonthSummary(benchmark::State& state) {
  monthFigure(
      state, [](DatabaseSession& s, auto a, auto b) { return SalesDao::getSalesSummaryOn(s, a, b).count; },
      "SELECT SUM(s.total), COUNT(*), SUM(s.returned_total) FROM sales s" + kInMonth + " GROUP BY s.payment_method");
}
// The join gives a sale one row for each of its lines, hence COUNT(DISTINCT): five lines are still
// one sale. The LEFT JOIN keeps lines without a product; their cost is NULL, which SUM leaves out.
void BM_MonthProfit(benchmark::State& state) {
  monthFigure(
      state, [](DatabaseSession& s, auto a, auto b) { return SalesDao::getProfitReportOn(s, a, b).profit; },
      "SELECT SUM(si.total) - SUM(si.quantity * p.unitary_price_buy), COUNT(DISTINCT s.id) FROM sales s "
      "JOIN sale_items si ON si.sale_id = s.id LEFT JOIN products p ON p.id = si.product_id" + kInMonth);
}
void BM_MonthProfitByDay(benchmark::State& state) {
  monthFigure(
      state, [](DatabaseSession& s, auto a, auto b) { return SalesDao::profitByDayOn(s, a, b).size(); },
      std::string("SELECT ") + kRawDay + " AS d, SUM(si.total), SUM(si.quantity * p.unitary_price_buy) FROM sales s "
      "JOIN sale_items si ON si.sale_id = s.id LEFT JOIN products p ON p.id = si.product_id" + kInMonth +
      " GROUP BY d ORDER BY d");
}
void BM_MonthTopProducts(benchmark::State& state) {
  monthFigure(
      state, [](DatabaseSession& s, auto a, auto b) { return SalesDao::topProductsOn(s, a, b, 10).size(); },
      "SELECT SUM(si.quantity) AS q, SUM(si.total) FROM sales s JOIN sale_items si ON si.sale_id = s.id" + kInMonth +
      " GROUP BY si.product_id ORDER BY q DESC LIMIT 10");
}
void BM_MonthTrend(benchmark::State& state) {
  monthFigure(
      state, [](DatabaseSession& s, auto a, auto b) { return SalesDao::salesByDayOn(s, a, b).size(); },
      std::string("SELECT ") + kRawDay + " AS d, SUM(s.total), COUNT(*) FROM sales s" + kInMonth +
      " GROUP BY d ORDER BY d");
}
// One row for each pair of day and payment method, so a day with two methods gives two rows.
void BM_MonthByDayMethod(benchmark::State& state) {
  monthFigure(
      state, [](DatabaseSession& s, auto a, auto b) { return SalesDao::salesByDayByPaymentMethodOn(s, a, b).size(); },
      std::string("SELECT ") + kRawDay + " AS d, SUM(s.total) FROM sales s" + kInMonth +
      " GROUP BY d, s.payment_method ORDER BY d");
}
// The inner join leaves out sales whose served_by_user_id matches no user.
void BM_MonthByUser(benchmark::State& state) {
  monthFigure(
      state, [](DatabaseSession& s, auto a, auto b) { return SalesDao::salesByTurnOn(s, a, b).size(); },
      "SELECT SUM(s.total) AS t, COUNT(*) FROM sales s JOIN users u ON u.id = s.served_by_user_id" + kInMonth +
      " GROUP BY u.id ORDER BY t DESC");
}
// '%w' gives 0 for Sunday to 6 for Saturday, so there are at most seven rows.
void BM_MonthByWeekday(benchmark::State& state) {
  monthFigure(
      state, [](DatabaseSession& s, auto a, auto b) { return SalesDao::salesByWeekdayOn(s, a, b).size(); },
      "SELECT strftime('%w', s.created_at, 'unixepoch', 'localtime') AS wd, SUM(s.total), COUNT(*) FROM sales s" +
      kInMonth + " GROUP BY wd ORDER BY wd");
}
// The products with no sale line in the month. IS NOT NULL is needed: with a single NULL in the
// list, NOT IN is true for no product and the result would be empty.
void BM_MonthDeadStock(benchmark::State& state) {
  monthFigure(
      state, [](DatabaseSession& s, auto a, auto b) { return SalesDao::deadStockOn(s, a, b).size(); },
      "SELECT p.stock FROM products p WHERE p.id NOT IN (SELECT si.product_id FROM sales s JOIN sale_items si ON "
      "si.sale_id = s.id" + kInMonth + " AND si.product_id IS NOT NULL) ORDER BY p.name");
}

// Without bounds both sides group the whole history, so the work grows with the stored sales.
void BM_DailyChart(benchmark::State& state) {
  besideRaw(
      state, [](DatabaseSession& s) { return SalesDao::salesByDayOn(s, std::nullopt, std::nullopt).size(); },
      [](History& raw) {
        return rawSums(raw, std::string("SELECT ") + kRawDay + " AS d, SUM(s.total), COUNT(*) FROM sales s "
                       "GROUP BY d ORDER BY d", {});
      });
}

// UseManualTime belongs to every benchmark that goes through besideRaw, which reports its own time
// for each iteration.
BENCHMARK(BM_FirstPage)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_NextPage)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_SearchPage)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_Summary)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseManualTime();
// A single pass, as a second one could reuse memory the first had freed and show less growth. It
// sets no time of its own, so the library's clock is used.
BENCHMARK(BM_ScrollMemory)->Arg(100'000)->Arg(1'000'000)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MonthSummary)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_MonthProfit)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_MonthProfitByDay)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_MonthTopProducts)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_MonthTrend)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_MonthByDayMethod)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_MonthByUser)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_MonthByWeekday)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_MonthDeadStock)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_DailyChart)->Arg(100'000)->Arg(1'000'000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseManualTime();

}  // namespace

BENCHMARK_MAIN();
