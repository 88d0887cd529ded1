// links: tarvex_presentation
// SPDX-License-Identifier: MIT
// The expense side of the back office over a shop file:
//   GeneratorCatchUpYear   one generator run booking a year of a daily
//                          schedule at 8 and 20 (730 bookings, one
//                          transaction each, through the local repository;
//                          goal: under 1 s)
//   ExpensesList180Days    the expenses list's query (every expense, newest
//                          first) over 180 days of ten expenses a day
//   ExpensesScreenList180Days  the same list as the screen gets it: the
//                          repository's watched query to its first list,
//                          and the four figures over it (goal: under 50 ms)
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_support.h"
#include "core/async/clock.h"
#include "core/platform/desktop_notifications.h"
#include "core/providers/provider_container.h"
#include "data/daos/expenses_dao.h"
#include "data/database/app_database.h"
#include "data/database/schema_hooks.h"
#include "data/models/fixed_expense_due_dates.h"
#include "data/providers/database_providers.h"
#include "data/session/database_session.h"
#include "core/streams/stream_task.h"
#include "presentation/expenses/expenses_state.h"
#include "presentation/fixed_expenses/fixed_expense_generator.h"
#include "repositories/expenses/expense_repository_provider.h"

namespace {

using namespace tarvex;
using bench::BenchFolder;
using bench::runOnMainLoop;

// Times two things over SQLite files in temporary folders: catching up a year of a recurring
// expense, and listing 180 days of stored expenses. The catch-up takes its generator from a
// provider container whose database, notifications and clock are replaced, so the span to book is
// the same on every run. It must reset the tables before each run, because a run leaves its
// bookings behind. The two list benchmarks read one shared shop without changing it, one through
// the DAO and one through the watched repository query plus the figures.
class BenchStandingClock final : public Clock {
 public:
  explicit BenchStandingClock(DateTime now) : now_(std::chrono::microseconds(now.microsecondsSinceEpoch())) {}
  TimePoint now() const override { return now_; }
  Subscription schedule(Duration, std::function<void()>, bool) override { return Subscription(); }
  Task<void> delay(Duration) override { co_return; }

 private:
  TimePoint now_;
};

// Drops what it is asked to show and completes at once, so the timed run does not depend on a
// notification service of the machine.
class BenchSilentDesktop final : public DesktopNotifications {
 public:
  void show(const std::string&, const std::string&) override {}
  Task<void> notify(DesktopNotification) override { co_return; }
};

// Member order matters: `db` opens a file inside `folder`, and destruction runs in reverse, so the
// container goes first and the folder last.
struct GeneratorShop {
  BenchFolder folder;
  std::shared_ptr<AppDatabase> db =
      std::make_shared<AppDatabase>(AppDatabase::Options{folder.file("shop.sqlite"), makeAppSchemaHooks(), false});
  // An hour after the day's 20:00 slot, so both slots of 1 January 2026 are already due.
  const DateTime now = localMoment(LocalDay{2026, 1, 1}, 21);
  // The schedule's creation moment, on a slot itself. The 730 bookings are those after it: 364
  // days from 2 January to 31 December 2025 give 728, and 1 January 2026 adds two.
  const DateTime yearAgo = localMoment(LocalDay{2025, 1, 1}, 20);
  std::unique_ptr<ProviderContainer> container;
  GeneratorShop() {
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        databaseProvider.overrideWithValue(db),
        desktopNotificationsProvider.overrideWithValue(
            std::shared_ptr<DesktopNotifications>(std::make_shared<BenchSilentDesktop>())),
        fixedExpenseClockProvider.overrideWithValue(std::shared_ptr<Clock>(std::make_shared<BenchStandingClock>(now)))});
    runOnMainLoop(db->runInTransaction({}, [this](DatabaseSession& s) {
      s.select("INSERT INTO users (id, name, password) VALUES ('ana', 'Ana', 'x')");
      const sqlite::SqlValue created[] = {yearAgo.secondsSinceEpoch()};
      s.select("INSERT INTO fixed_expenses (id, category, description, amount, user_id, frequency, schedule_data, "
               "created_at) VALUES ('f', 'Servicios', 'Luz', 10, 'ana', 'daily', '{\"hours\":[8,20]}', ?)",
               created);
    }));
  }
  // Puts the schedule back to never generated and active, and empties the expenses, so that each
  // iteration has the whole year to book again and none starts with a fuller table.
  void reset() {
    runOnMainLoop(db->runInTransaction({"expenses", "fixed_expenses"}, [](DatabaseSession& s) {
      s.select("DELETE FROM expenses");
      s.select("UPDATE fixed_expenses SET last_generated_date = NULL, active = 1");
    }));
  }
};

void BM_GeneratorCatchUpYear(benchmark::State& state) {
  GeneratorShop shop;
  auto generator = shop.container->read(fixedExpenseGeneratorProvider);
  int booked = 0;
  for (auto _ : state) {
    // Keeps the reset out of the measured time.
    state.PauseTiming();
    shop.reset();
    state.ResumeTiming();
    booked = runOnMainLoop(generator->run());
  }
  // The count from the last iteration, not a sum over them.
  state.counters["booked"] = booked;
}
BENCHMARK(BM_GeneratorCatchUpYear)->Unit(benchmark::kMillisecond)->Iterations(3);

struct ExpensesShop {
  BenchFolder folder;
  std::shared_ptr<AppDatabase> db =
      std::make_shared<AppDatabase>(AppDatabase::Options{folder.file("shop.sqlite"), makeAppSchemaHooks(), false});
  ExpensesShop() {
    runOnMainLoop(db->runInTransaction({}, [](DatabaseSession& s) {
      s.select("INSERT INTO users (id, name, password) VALUES ('ana', 'Ana', 'x')");
      // Day 0 lies 180 days before now and day 179 one day before, so the newest row (k = 9, 5400
      // s later) is 22.5 hours old and none lies in the future.
      const std::int64_t firstDay = DateTime::now().secondsSinceEpoch() - std::int64_t{180} * 86400;
      for (int day = 0; day < 180; ++day) {
        for (int k = 0; k < 10; ++k) {
          // Ids run from e-0-0 to e-179-9, 1800 rows in all. Rows of a day are 600 s apart, so no
          // two share a created_at and newest first has no ties.
          const sqlite::SqlValue row[] = {"e-" + std::to_string(day) + "-" + std::to_string(k),
                                          k % 2 == 0 ? std::string("Rent") : std::string("Utilities"),
                                          "Gasto " + std::to_string(k), 10.0 + k,
                                          firstDay + std::int64_t{day} * 86400 + k * 600};
          s.select("INSERT INTO expenses (id, category, description, amount, user_id, created_at) "
                   "VALUES (?, ?, ?, ?, 'ana', ?)",
                   row);
        }
      }
    }));
  }
};

// One shop for both list benchmarks.
ExpensesShop& expensesShop() {
  // Built on the first call, which both benchmarks make before their timed loop, and kept until
  // the program exits, so repeated calls by the library do not fill it again.
  static ExpensesShop shop;
  return shop;
}

void BM_ExpensesList180Days(benchmark::State& state) {
  ExpensesShop& shop = expensesShop();
  std::size_t rows = 0;
  for (auto _ : state) {
    auto list = runOnMainLoop(shop.db->run({}, [](DatabaseSession& s) { return ExpensesDao::filteredExpensesOn(s, {}); }));
    rows = list.size();
    benchmark::DoNotOptimize(list);
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ExpensesList180Days)->Unit(benchmark::kMillisecond);

void BM_ExpensesScreenList180Days(benchmark::State& state) {
  ExpensesShop& shop = expensesShop();
  ProviderContainer container({databaseProvider.overrideWithValue(shop.db)});
  const std::shared_ptr<ExpenseRepository> expenses = container.read(expenseRepositoryProvider);
  std::size_t rows = 0;
  for (auto _ : state) {
    // Each iteration opens a new watch and takes its first list, so the cost of starting the query
    // is part of the time.
    const std::vector<Expense> list = runOnMainLoop(firstValue(expenses->watchAllExpenses({})));
    const ExpensesKpis kpis = expensesKpis(list);
    rows = list.size();
    benchmark::DoNotOptimize(kpis);
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_ExpensesScreenList180Days)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
