// links: tarvex_data
// SPDX-License-Identifier: MIT
// The reads of a busy café (bench/busy_cafe.h: the demo café at sixteen
// times its trade, about 27,000 sales and 48,000 lines in six months), each
// beside a hand-written query of the same answer over the same file on a
// plain SQLite connection, both in one run, in turns (the order swapped every
// iteration). Counters: dao_ms and raw_ms (the medians), ratio (dao over raw).
//   SalesSummary      count and net total of all time, gross total by method (goal: under 50 ms)
//   SalesByDayMethod  the gross total per local day and payment method (goal: under 50 ms)
//   SalesByUser       the total and count per serving user       (goal: under 50 ms)
//   SalesByWeekday    the total and count per local weekday      (goal: under 50 ms)
//   SalesTrend        the total and count per local day          (goal: under 50 ms)
//   ProfitReport      revenue, cost and count of all time        (goal: under 50 ms)
//   TopProducts       the ten most sold products of all time     (goal: under 50 ms)
//   ProfitByDay       revenue and cost per local day             (goal: under 50 ms)
//   DeadStock         products unsold in all time, 50,000 products (goal: under 50 ms)
//   BreakEven         profit by day and expenses by day          (goal: under 50 ms)
//   TransactionsSearch the list of all time searched for "VISA"  (goal: under 50 ms, 2x raw)
//   TransactionsMethod the list of all time paid in one method   (goal: under 50 ms, 2x raw)
//   TransactionsFirstPage  the screen's first page of 50 sales     (goal: under 20 ms)
//   TransactionsNextPage   the page of 50 after the 500th sale     (goal: under 20 ms)
//   TransactionsSearchPage the first page searched for "VISA"      (goal: under 50 ms)
//   TransactionsSummary    the figures row of all time, one aggregate
//   ShiftHistory      the list of every shift with its opener    (goal: under 50 ms, 1.5x raw)
//   PayrollOverview   the employees, runs, lines and settings the payroll's
//                     overview is drawn from                      (goal: under 50 ms, 1.5x raw)
//   EmptyJob          one worker job that reads nothing, awaited from the main loop:
//                     the floor under every program figure above
//   OpeningCheck      the opening of the café's file with its check of the file beside
//                     the same opening unchecked; check_ms is what the check adds, and the
//                     opening's budget for it (2 s) bounds it on a larger file
// Each program read is one worker job awaited from the main loop, as the
// providers run them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <map>
#include <string>
#include <vector>

#include "bench_support.h"
#include "busy_cafe.h"
#include "raw_transactions_page.h"
#include "data/daos/expenses_dao.h"
#include "data/daos/payroll_dao.h"
#include "data/daos/sales_dao.h"
#include "data/daos/users_dao.h"
#include "data/daos/working_turns_dao.h"
#include "data/database/app_database.h"
#include "data/database/connection_settings.h"
#include "data/session/database_session.h"
#include "data/sqlite/connection.h"
#include "data/sqlite/statement.h"

namespace {

using namespace tarvex;
using bench::runOnMainLoop;

// The hand-written side: its own connection to the café's file, with the
// page cache the program gives its own.
struct RawSide {
  explicit RawSide(const std::string& path) : connection(path, sqlite::OpenMode::readOnly) {
    connection.exec("PRAGMA cache_size = " + std::to_string(-kPageCacheKibibytes));
  }
  sqlite::Connection connection;
  std::map<std::string, sqlite::Statement> statements;

  sqlite::Statement& prepare(const std::string& sql) {
    auto found = statements.find(sql);
    if (found == statements.end()) found = statements.emplace(sql, sqlite::Statement(connection, sql)).first;
    found->second.reset();
    return found->second;
  }
};

RawSide& rawSideOf(bench::BusyCafe& cafe) {
  static std::map<const bench::BusyCafe*, std::unique_ptr<RawSide>> sides;
  auto& side = sides[&cafe];
  if (!side) side = std::make_unique<RawSide>(cafe.path);
  return *side;
}

template <class Program, class Raw>
void besideRaw(benchmark::State& state, bench::BusyCafe& cafe, Program program, Raw raw) {
  AppDatabase& db = *cafe.db;
  RawSide& side = rawSideOf(cafe);
  bench::TimedInTurns turns;
  for (auto _ : state) {
    state.SetIterationTime(turns.run(
        [&] { benchmark::DoNotOptimize(runOnMainLoop(db.run({}, [&](DatabaseSession& s) { return program(s); }))); },
        [&] { benchmark::DoNotOptimize(raw(side)); }));
  }
  state.counters["dao_ms"] = turns.firstMedian() / 1000.0;
  state.counters["raw_ms"] = turns.secondMedian() / 1000.0;
  state.counters["ratio"] = turns.ratio();
}

double sumOfColumns(sqlite::Statement& statement) {
  double sum = 0;
  while (statement.step()) {
    for (int i = 0; i < statement.columnCount(); ++i) sum += statement.columnDouble(i);
  }
  return sum;
}

std::size_t rowCount(sqlite::Statement& statement) {
  std::size_t rows = 0;
  while (statement.step()) ++rows;
  return rows;
}

// Every row's cells taken out as text, as a list the program shows is.
std::size_t textRows(sqlite::Statement& statement) {
  std::vector<std::string> cells;
  while (statement.step()) {
    for (int i = 0; i < statement.columnCount(); ++i) cells.push_back(statement.columnText(i));
  }
  return cells.size();
}

// Every row's cells taken out in their stored type, as a list of whole rows is.
std::size_t valueRows(sqlite::Statement& statement) {
  std::vector<sqlite::SqlValue> cells;
  while (statement.step()) {
    for (int i = 0; i < statement.columnCount(); ++i) cells.push_back(statement.columnValue(i));
  }
  return cells.size();
}

constexpr const char* kRawProfitByDay =
    "SELECT DATE(s.created_at, 'unixepoch', 'localtime') AS d, SUM(si.total), SUM(si.quantity * p.unitary_price_buy) "
    "FROM sales s JOIN sale_items si ON si.sale_id = s.id LEFT JOIN products p ON p.id = si.product_id "
    "GROUP BY d ORDER BY d";

void BM_SalesSummary(benchmark::State& state) {
  besideRaw(
      state, bench::busyCafe(),
      [](DatabaseSession& s) { return SalesDao::getSalesSummaryOn(s, std::nullopt, std::nullopt).count; },
      [](RawSide& raw) {
        return sumOfColumns(raw.prepare(
            "SELECT SUM(total), COUNT(*), SUM(returned_total) FROM sales GROUP BY payment_method"));
      });
}

void BM_SalesByDayMethod(benchmark::State& state) {
  besideRaw(
      state, bench::busyCafe(),
      [](DatabaseSession& s) { return SalesDao::salesByDayByPaymentMethodOn(s, std::nullopt, std::nullopt).size(); },
      [](RawSide& raw) {
        return textRows(raw.prepare(
            "SELECT DATE(created_at, 'unixepoch', 'localtime') AS d, payment_method AS pm, SUM(total) FROM sales "
            "GROUP BY d, pm ORDER BY d"));
      });
}

void BM_SalesByUser(benchmark::State& state) {
  besideRaw(
      state, bench::busyCafe(), [](DatabaseSession& s) { return SalesDao::salesByTurnOn(s, std::nullopt, std::nullopt).size(); },
      [](RawSide& raw) {
        return textRows(raw.prepare(
            "SELECT u.name, SUM(s.total) AS t, COUNT(*) FROM sales s JOIN users u ON u.id = s.served_by_user_id "
            "GROUP BY u.id ORDER BY t DESC"));
      });
}

void BM_SalesByWeekday(benchmark::State& state) {
  besideRaw(
      state, bench::busyCafe(),
      [](DatabaseSession& s) { return SalesDao::salesByWeekdayOn(s, std::nullopt, std::nullopt).size(); },
      [](RawSide& raw) {
        return sumOfColumns(raw.prepare(
            "SELECT CAST(strftime('%w', created_at, 'unixepoch', 'localtime') AS INTEGER) AS wd, SUM(total), COUNT(*) "
            "FROM sales GROUP BY wd ORDER BY wd"));
      });
}

void BM_SalesTrend(benchmark::State& state) {
  besideRaw(
      state, bench::busyCafe(), [](DatabaseSession& s) { return SalesDao::salesByDayOn(s, std::nullopt, std::nullopt).size(); },
      [](RawSide& raw) {
        return textRows(raw.prepare("SELECT DATE(created_at, 'unixepoch', 'localtime') AS d, SUM(total), COUNT(*) "
                                    "FROM sales GROUP BY d ORDER BY d"));
      });
}

BENCHMARK(BM_SalesSummary)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_SalesByDayMethod)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_SalesByUser)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_SalesByWeekday)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_SalesTrend)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_ProfitReport(benchmark::State& state) {
  besideRaw(
      state, bench::busyCafe(),
      [](DatabaseSession& s) { return SalesDao::getProfitReportOn(s, std::nullopt, std::nullopt).profit; },
      [](RawSide& raw) {
        return sumOfColumns(raw.prepare(
            "SELECT SUM(si.total) - SUM(si.quantity * p.unitary_price_buy), (SELECT COUNT(*) FROM sales) "
            "FROM sales s JOIN sale_items si ON si.sale_id = s.id LEFT JOIN products p ON p.id = si.product_id"));
      });
}

void BM_TopProducts(benchmark::State& state) {
  besideRaw(
      state, bench::busyCafe(),
      [](DatabaseSession& s) { return SalesDao::topProductsOn(s, std::nullopt, std::nullopt, 10).size(); },
      [](RawSide& raw) {
        return rowCount(raw.prepare(
            "SELECT si.product_id, p.name, p.code, SUM(si.quantity) AS q, SUM(si.total) FROM sale_items si "
            "JOIN sales s ON s.id = si.sale_id LEFT JOIN products p ON p.id = si.product_id "
            "GROUP BY si.product_id ORDER BY q DESC LIMIT 10"));
      });
}

void BM_ProfitByDay(benchmark::State& state) {
  besideRaw(
      state, bench::busyCafe(),
      [](DatabaseSession& s) { return SalesDao::profitByDayOn(s, std::nullopt, std::nullopt).size(); },
      [](RawSide& raw) { return rowCount(raw.prepare(kRawProfitByDay)); });
}

void BM_DeadStock(benchmark::State& state) {
  besideRaw(
      state, bench::busyCafeWithCatalogue(),
      [](DatabaseSession& s) { return SalesDao::deadStockOn(s, std::nullopt, std::nullopt).size(); },
      [](RawSide& raw) {
        return textRows(raw.prepare(
            "SELECT p.id, p.name, p.code, p.stock FROM products p WHERE p.id NOT IN "
            "(SELECT si.product_id FROM sale_items si JOIN sales s ON s.id = si.sale_id "
            "WHERE si.product_id IS NOT NULL) ORDER BY p.name"));
      });
}

void BM_BreakEven(benchmark::State& state) {
  besideRaw(
      state, bench::busyCafe(),
      [](DatabaseSession& s) {
        return SalesDao::profitByDayOn(s, std::nullopt, std::nullopt).size() +
               ExpensesDao::expensesByDayOn(s, std::nullopt, std::nullopt).size();
      },
      [](RawSide& raw) {
        return rowCount(raw.prepare(kRawProfitByDay)) +
               rowCount(raw.prepare("SELECT DATE(created_at, 'unixepoch', 'localtime') AS d, SUM(amount) "
                                    "FROM expenses GROUP BY d ORDER BY d"));
      });
}

BENCHMARK(BM_ProfitReport)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_TopProducts)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_ProfitByDay)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_DeadStock)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_BreakEven)->Unit(benchmark::kMillisecond)->UseManualTime();

// The list's hand-written form: the sales with their user, currency and
// number of lines, newest first, every column read as the list shows it.
std::size_t rawTransactions(RawSide& raw, const std::string& where, const std::string& value) {
  sqlite::Statement& list =
      raw.prepare(std::string(bench::kRawListSelect) + " WHERE " + where + " ORDER BY s.created_at DESC");
  const auto parameters = std::count(where.begin(), where.end(), '?');
  for (int i = 1; i <= parameters; ++i) list.bind(i, value);
  return bench::rawListRows(list);
}

void BM_TransactionsSearch(benchmark::State& state) {
  besideRaw(
      state, bench::busyCafe(),
      [](DatabaseSession& s) {
        return SalesDao::getTransactionsOn(s, TransactionFilter{.searchQuery = std::string("VISA")}).size();
      },
      [](RawSide& raw) {
        return rawTransactions(raw, "(s.evidence LIKE ? OR u.name LIKE ? OR s.id LIKE ?)", "%VISA%");
      });
}

std::string cardMethodId() {
  const auto rows = runOnMainLoop(bench::busyCafe().db->customSelect(
      "SELECT payment_method FROM sales GROUP BY payment_method ORDER BY COUNT(*) ASC LIMIT 1"));
  return std::get<std::string>(rows.at(0).at(0));
}

void BM_TransactionsMethod(benchmark::State& state) {
  const std::string method = cardMethodId();
  besideRaw(
      state, bench::busyCafe(),
      [&](DatabaseSession& s) {
        return SalesDao::getTransactionsOn(s, TransactionFilter{.paymentMethod = method}).size();
      },
      [&](RawSide& raw) { return rawTransactions(raw, "s.payment_method = ?", method); });
}

void BM_TransactionsFirstPage(benchmark::State& state) {
  besideRaw(
      state, bench::busyCafe(),
      [](DatabaseSession& s) { return SalesDao::transactionsPageOn(s, {}, std::nullopt, 50).items.size(); },
      [](RawSide& raw) { return bench::rawTransactionsPage(raw, "1", {}); });
}

void BM_TransactionsNextPage(benchmark::State& state) {
  const TransactionsPageKey after = runOnMainLoop(bench::busyCafe().db->run({}, [](DatabaseSession& s) {
    return SalesDao::transactionsPageOn(s, {}, std::nullopt, 500).keys.back();
  }));
  besideRaw(
      state, bench::busyCafe(),
      [&](DatabaseSession& s) { return SalesDao::transactionsPageOn(s, {}, after, 50).items.size(); },
      [&](RawSide& raw) {
        return bench::rawTransactionsPage(raw, "(s.created_at, s.rowid) < (?, ?)", {after.createdAt, after.rowid});
      });
}

void BM_TransactionsSearchPage(benchmark::State& state) {
  besideRaw(
      state, bench::busyCafe(),
      [](DatabaseSession& s) {
        return SalesDao::transactionsPageOn(s, {.searchQuery = std::string("VISA")}, std::nullopt, 50).items.size();
      },
      [](RawSide& raw) {
        const sqlite::SqlValue pattern = std::string("%VISA%");
        return bench::rawTransactionsPage(raw, "(s.evidence LIKE ? OR u.name LIKE ? OR s.id LIKE ?)",
                                          {pattern, pattern, pattern});
      });
}

void BM_TransactionsSummary(benchmark::State& state) {
  besideRaw(
      state, bench::busyCafe(), [](DatabaseSession& s) { return SalesDao::transactionsSummaryOn(s, {}).count; },
      [](RawSide& raw) {
        return sumOfColumns(
            raw.prepare("SELECT COUNT(*), SUM(total) FROM sales GROUP BY payment_method"));
      });
}

BENCHMARK(BM_TransactionsSearch)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_TransactionsFirstPage)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_TransactionsNextPage)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_TransactionsSearchPage)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_TransactionsSummary)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_TransactionsMethod)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_ShiftHistory(benchmark::State& state) {
  besideRaw(
      state, bench::busyCafe(),
      [](DatabaseSession& s) { return WorkingTurnsDao::getWorkingTurnsOn(s, WorkingTurnFilter{}).size(); },
      [](RawSide& raw) {
        return valueRows(raw.prepare(
            "SELECT wt.*, u.* FROM working_turns wt JOIN users u ON u.id = wt.opened_by_user_id "
            "ORDER BY wt.start_time DESC"));
      });
}

void BM_PayrollOverview(benchmark::State& state) {
  besideRaw(
      state, bench::busyCafe(),
      [](DatabaseSession& s) {
        return UsersDao::allUsersOn(s).size() + PayrollDao::runsOn(s).size() + PayrollDao::allItemsOn(s).size() +
               PayrollDao::allConfigsOn(s).size();
      },
      [](RawSide& raw) {
        return valueRows(raw.prepare("SELECT * FROM users ORDER BY created_at DESC")) +
               valueRows(raw.prepare("SELECT * FROM payroll_runs ORDER BY period_start DESC")) +
               valueRows(raw.prepare("SELECT * FROM payroll_items ORDER BY created_at ASC")) +
               valueRows(raw.prepare("SELECT * FROM employee_payroll_config"));
      });
}

BENCHMARK(BM_ShiftHistory)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_PayrollOverview)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_EmptyJob(benchmark::State& state) {
  AppDatabase& db = *bench::busyCafe().db;
  for (auto _ : state) benchmark::DoNotOptimize(runOnMainLoop(db.run({}, [](DatabaseSession&) { return 0; })));
}
BENCHMARK(BM_EmptyJob)->Unit(benchmark::kMicrosecond);

// One opening as the program makes it, to its first answer, and its close.
void openAndClose(const std::string& path, std::chrono::milliseconds checkBudget) {
  AppDatabase db(AppDatabase::Options{.path = path, .hooks = nullptr, .setTemporaryDirectory = false,
                                      .quickCheckBudget = checkBudget});
  benchmark::DoNotOptimize(runOnMainLoop(db.customSelect("SELECT 1")));
  runOnMainLoop(db.close());
}

void BM_OpeningCheck(benchmark::State& state) {
  bench::BusyCafe& cafe = bench::busyCafe();
  const auto pages = runOnMainLoop(cafe.db->customSelect("PRAGMA page_count"));
  bench::TimedInTurns turns;
  for (auto _ : state) {
    state.SetIterationTime(turns.run([&] { openAndClose(cafe.path, AppDatabase::Options{}.quickCheckBudget); },
                                     [&] { openAndClose(cafe.path, std::chrono::milliseconds(0)); }));
  }
  state.counters["checked_ms"] = turns.firstMedian() / 1000.0;
  state.counters["checked_min_ms"] = turns.firstMin() / 1000.0;
  state.counters["checked_max_ms"] = turns.firstMax() / 1000.0;
  state.counters["unchecked_ms"] = turns.secondMedian() / 1000.0;
  state.counters["check_ms"] = (turns.firstMedian() - turns.secondMedian()) / 1000.0;
  state.counters["pages"] = static_cast<double>(std::get<std::int64_t>(pages.at(0).at(0)));
}

BENCHMARK(BM_OpeningCheck)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);

}  // namespace

BENCHMARK_MAIN();
