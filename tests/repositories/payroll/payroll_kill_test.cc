// SPDX-License-Identifier: MIT
// A device paying payroll runs is killed (SIGKILL) at moments drawn from a
// seeded generator, again and again on the same database file. Whenever it
// stops, every paid run has its one expense of its lines' sum, every other
// run has none, and no payroll expense stands without its run.
#include <gtest/gtest.h>

#include <csignal>
#include <random>
#include <string>

#include "core/platform/process_runner.h"
#include "data/database/app_database.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"

namespace tarvex::testing {
namespace {

// Runs a separate process that pays payroll runs until it is killed, then opens the database file
// it left and counts the rows that break a rule. All attempts share one folder, so each process
// starts from what the earlier kills left behind. The queries select offenders, which is why each
// must give "0"; the count is cast to TEXT so that it can be read and compared as a string. The
// database is closed at the end of an attempt, before the next process opens the file.
std::string payrollKillCount(AppDatabase& database, const std::string& sql) {
  const auto rows = runUntilComplete(database.customSelect("SELECT CAST((" + sql + ") AS TEXT)"));
  return std::get<std::string>(rows.front().at(0));
}

TEST(PayrollKill, AKilledPaymentLeavesThePaidRunWithItsExpenseOrNeither) {
  TemporaryFolder folder;
  SystemProcessRunner runner;
  // The fixed seed repeats the same delays from run to run with one standard library; what the
  // process is doing at that moment still depends on the machine.
  std::mt19937 draw(20261216);
  std::uniform_int_distribution<int> delayMs(150, 1500);
  int killedWhilePaying = 0;
  for (int attempt = 0; attempt < 10; ++attempt) {
    const int delay = delayMs(draw);
    // The delay is drawn in milliseconds and handed over times 1000, so 150 becomes "150000".
    const ProcessResult result = runUntilComplete(
        runner.run(TARVEX_PAYROLL_PAY_PROCESS,
                   {folder.path().string(), "400", std::to_string(static_cast<long long>(delay) * 1000)}),
        std::chrono::seconds(60));
    SCOPED_TRACE("attempt " + std::to_string(attempt) + ", killed after " + std::to_string(delay) + " ms");
    // Only a kill after at least one printed payment counts; one that fell during start-up proves
    // nothing about paying.
    if (result.exitCode == -SIGKILL && result.standardOutput.find("PAID") != std::string::npos) ++killedWhilePaying;

    AppDatabase database(AppDatabase::Options{(folder.path() / "db.sqlite").string(), nullptr, false});
    // All conditions sit inside the NOT EXISTS, so an expense with a wrong amount, payee or
    // category counts like a missing one.
    EXPECT_EQ(payrollKillCount(database,
                               "SELECT COUNT(*) FROM payroll_runs r WHERE r.status = 'paid' AND NOT EXISTS ("
                               "SELECT 1 FROM expenses e WHERE e.id = r.generated_expense_id AND e.category = 'Payroll' "
                               "AND e.paid_to_user_id = r.user_id AND e.amount = "
                               "(SELECT SUM(amount) FROM payroll_items i WHERE i.run_id = r.id))"),
              "0")
        << "a paid run without its expense";
    EXPECT_EQ(payrollKillCount(database, "SELECT COUNT(*) FROM payroll_runs WHERE status != 'paid' AND "
                                         "(generated_expense_id IS NOT NULL OR paid_at IS NOT NULL)"),
              "0")
        << "an unpaid run that names an expense";
    // No category is filtered here, so the process may book no expenses other than payroll ones.
    EXPECT_EQ(payrollKillCount(database, "SELECT COUNT(*) FROM expenses e WHERE NOT EXISTS ("
                                         "SELECT 1 FROM payroll_runs r WHERE r.generated_expense_id = e.id)"),
              "0")
        << "an expense booked without its run";
    EXPECT_EQ(payrollKillCount(database, "SELECT COUNT(*) FROM payroll_runs r WHERE (SELECT COUNT(*) FROM payroll_items "
                                         "i WHERE i.run_id = r.id) != 3"),
              "0")
        << "a run stored without all its lines";
    runUntilComplete(database.close());
  }
  // Without this, ten kills that all came before the first payment would pass with nothing tested.
  EXPECT_GT(killedWhilePaying, 0) << "no kill fell among the payments";
}

}  // namespace
}  // namespace tarvex::testing
