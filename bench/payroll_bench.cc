// links: tarvex_presentation
// SPDX-License-Identifier: MIT
// The payroll over the demo café (180 days of trading):
//   SuggestedLines   a month's suggested lines for a demo employee with 30
//                    closed turns in it and every pay component set: the one
//                    read job (settings, turns, the month's sales) and the rules
//   Overview         the overview's figures and projections for 10 employees
//                    with a year of monthly runs of three lines each
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "bench_support.h"
#include "core/providers/provider_container.h"
#include "data/providers/database_providers.h"
#include "demo_shop.h"
#include "presentation/payroll/payroll_operations.h"
#include "presentation/payroll/payroll_rules.h"

namespace {

using namespace tarvex;
using bench::BenchFolder;
using bench::runOnMainLoop;

// Seconds in a day of 24 hours, the step for all date arithmetic on secondsSinceEpoch() below.
constexpr std::int64_t kPayrollBenchDay = 86400;

// Member order matters: db opens its file inside folder and container is built from db, so each
// must be declared after what it uses. Destruction runs in reverse, releasing the container first
// and the folder last.
struct PayrollShop {
  BenchFolder folder;
  std::shared_ptr<AppDatabase> db = bench::buildDemoShop(folder.file("cafe.sqlite"));
  std::unique_ptr<ProviderContainer> container =
      std::make_unique<ProviderContainer>(std::vector<Override>{databaseProvider.overrideWithValue(db)});
  std::string employee;
  PayrollPeriod month;

  PayrollShop() {
    // ORDER BY makes the pick repeatable. front() needs at least one user in the demo shop.
    const auto users = runOnMainLoop(db->customSelect("SELECT id FROM users ORDER BY id LIMIT 1"));
    employee = std::get<std::string>(users.front().at(0));
    const DateTime now = DateTime::now();
    month = defaultPayrollPeriod(PayPeriod::monthly, std::nullopt, now);
    std::string turns;
    for (int day = 0; day < 30; ++day) {
      // Day 2 starts 2 * 86400 + 3600 = 176400 s into the period and ends 28800 s later. Each turn
      // closes before the next one opens, so none overlap.
      const std::int64_t start = month.start.secondsSinceEpoch() + day * kPayrollBenchDay + 3600;
      turns += "INSERT INTO working_turns (id, opened_by_user_id, start_time, end_time, initial_cash) VALUES ('pb-" +
               std::to_string(day) + "', '" + employee + "', " + std::to_string(start) + ", " +
               std::to_string(start + 8 * 3600) + ", 0);";
    }
    runOnMainLoop(db->customStatement(turns));
    // Fixed amount, commission and hourly rate are all set, which is what the check for three
    // lines in BM_SuggestedLines relies on.
    runOnMainLoop(db->customStatement(
        "INSERT INTO employee_payroll_config (id, user_id, pay_period, fixed_amount, commission_percent, hourly_rate) "
        "VALUES ('pb-config', '" + employee + "', 'monthly', 1200, 5, 9.5)"));
  }
};

// Built on the first call and then kept, because the library may call a benchmark function several
// times while it settles the iteration count.
PayrollShop& payrollShop() {
  static PayrollShop shop;
  return shop;
}

void BM_SuggestedLines(benchmark::State& state) {
  PayrollShop& shop = payrollShop();
  auto operations = shop.container->read(payrollOperationsProvider);
  for (auto _ : state) {
    auto lines = runOnMainLoop(operations->suggestions(shop.employee, shop.month));
    // Another count fails the benchmark, so no time is reported for different work.
    if (lines.size() != 3) state.SkipWithError("expected three suggested lines");
    benchmark::DoNotOptimize(lines);
  }
}
BENCHMARK(BM_SuggestedLines)->Unit(benchmark::kMillisecond);

// Works on vectors in memory, without the database: 10 users, 10 configs, 120 runs and 360 items,
// all built before timing starts.
void BM_Overview(benchmark::State& state) {
  const DateTime now = DateTime::now();
  std::vector<User> users;
  std::vector<PayrollRun> runs;
  std::vector<PayrollItem> items;
  std::vector<EmployeePayrollConfigData> configs;
  for (int u = 0; u < 10; ++u) {
    User user;
    user.id = "u" + std::to_string(u);
    user.name = "Employee " + std::to_string(u);
    users.push_back(user);
    EmployeePayrollConfigData config;
    config.id = "c" + std::to_string(u);
    config.userId = user.id;
    config.payPeriod = PayPeriod::monthly;
    config.fixedAmount = 1000.0 + u;
    configs.push_back(config);
    for (int m = 0; m < 12; ++m) {
      PayrollRun run;
      run.id = user.id + "-r" + std::to_string(m);
      run.userId = user.id;
      // Periods are 30 days long and adjoin: m = 0 covers the last 30 days, m = 1 the 30 before,
      // ending where m = 0 starts.
      run.periodStart = DateTime::fromSeconds(now.secondsSinceEpoch() - (m + 1) * 30 * kPayrollBenchDay);
      run.periodEnd = DateTime::fromSeconds(now.secondsSinceEpoch() - m * 30 * kPayrollBenchDay);
      run.status = m == 0 ? PayrollStatus::draft : PayrollStatus::paid;
      runs.push_back(run);
      for (int l = 0; l < 3; ++l) {
        PayrollItem item;
        item.id = run.id + "-" + std::to_string(l);
        item.runId = run.id;
        // Uses the enum's values 0 to 2, so a run has three different concepts, with amounts 100,
        // 200 and 300.
        item.concept_ = static_cast<PayrollConcept>(l);
        item.amount = 100.0 * (l + 1);
        items.push_back(item);
      }
    }
  }
  for (auto _ : state) {
    // The same now that dated the runs is passed in, so every iteration computes over identical
    // input.
    const PayrollOverview overview = payrollOverview(users, runs, items, configs, now);
    benchmark::DoNotOptimize(payrollProjectionWeeks(overview.projections, now));
  }
}
BENCHMARK(BM_Overview)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
