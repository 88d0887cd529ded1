// SPDX-License-Identifier: MIT
// The generator killed with SIGKILL in the middle of a run, in a process of
// its own over a real database file, then started again: every due date is
// booked exactly once.
#include <gtest/gtest.h>
#include <gio/gio.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "data/database/app_database.h"
#include "data/models/fixed_expense_due_dates.h"
#include "support/database_rows.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"

namespace tarvex::testing {
namespace {

constexpr int kKillDays = 30;

// Exit status, or -9 for a death by SIGKILL.
int runGenerator(const std::string& folder, std::int64_t now, std::optional<long> killAfter = std::nullopt,
                 std::optional<std::chrono::milliseconds> killAt = std::nullopt) {
  std::vector<std::string> args{TARVEX_FIXED_EXPENSE_GENERATOR_PROCESS, folder, std::to_string(now)};
  if (killAfter) {
    args.push_back("--kill-after");
    args.push_back(std::to_string(*killAfter));
  }
  std::vector<const char*> argv;
  for (const auto& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  GError* error = nullptr;
  GSubprocess* process = g_subprocess_newv(argv.data(), G_SUBPROCESS_FLAGS_STDOUT_SILENCE, &error);
  if (process == nullptr) throw std::runtime_error(error->message);
  if (killAt) {
    std::this_thread::sleep_for(*killAt);
    g_subprocess_force_exit(process);
  }
  g_subprocess_wait(process, nullptr, nullptr);
  const int status = g_subprocess_get_if_signaled(process) ? -g_subprocess_get_term_sig(process)
                                                           : g_subprocess_get_exit_status(process);
  g_object_unref(process);
  return status;
}

class FixedExpenseGeneratorKillTest : public ::testing::Test {
 protected:
  FixedExpenseGeneratorKillTest() {
    auto database = open();
    execOn(*database, "INSERT INTO users (id, name, password, role) VALUES ('admin', 'Ana', 'x', 'admin')");
    std::string hours;
    for (int h = 0; h < 24; ++h) hours += (h == 0 ? "" : ",") + std::to_string(h);
    execOn(*database, "INSERT INTO fixed_expenses (id, category, description, amount, user_id, frequency, "
                      "schedule_data, created_at) VALUES ('cada-hora', 'Servicios', 'Vigilancia', 3, 'admin', 'daily', "
                      "'{\"hours\":[" + hours + "]}', " + std::to_string(start.secondsSinceEpoch()) + ")");
    runUntilComplete(database->close());
  }
  std::shared_ptr<AppDatabase> open() {
    return std::make_shared<AppDatabase>(AppDatabase::Options{(folder.path() / "shop.sqlite").string(), nullptr, false});
  }
  std::string q(const std::string& sql) {
    auto database = open();
    const auto rows = selectOn(*database, "SELECT CAST((" + sql + ") AS TEXT)");
    runUntilComplete(database->close());
    if (rows.empty() || sqlite::isNull(rows.front().at(0))) return "none";
    return std::get<std::string>(rows.front().at(0));
  }

  TemporaryFolder folder;
  // Created just before midnight: the first due hour is 00:00 of the next day.
  const DateTime start = DateTime::fromSeconds(localMoment(LocalDay{2025, 3, 1}).secondsSinceEpoch() - 60);
  const DateTime now = DateTime::fromSeconds(localMoment(LocalDay{2025, 3, 1 + kKillDays}).secondsSinceEpoch() - 1800);
};

TEST_F(FixedExpenseGeneratorKillTest, AKilledRunAndARestartBookEveryDueHourOnce) {
  const std::string dir = folder.path().string();
  // Killed between two bookings: the ones committed stay, with their date.
  EXPECT_EQ(runGenerator(dir, now.secondsSinceEpoch(), 100), -SIGKILL);
  EXPECT_EQ(q("SELECT COUNT(*) FROM expenses"), "100");
  EXPECT_EQ(q("SELECT last_generated_date = (SELECT MAX(created_at) FROM expenses) FROM fixed_expenses"), "1");
  // Killed wherever it is a moment later (inside a transaction, perhaps).
  runGenerator(dir, now.secondsSinceEpoch(), std::nullopt, std::chrono::milliseconds(150));
  // The restart finishes the run.
  EXPECT_EQ(runGenerator(dir, now.secondsSinceEpoch()), 0);
  const int expected = 24 * kKillDays;
  EXPECT_EQ(q("SELECT COUNT(*) FROM expenses"), std::to_string(expected));
  EXPECT_EQ(q("SELECT COUNT(DISTINCT created_at) FROM expenses"), std::to_string(expected));
  EXPECT_EQ(q("SELECT last_generated_date FROM fixed_expenses"),
            std::to_string(localMoment(LocalDay{2025, 3, kKillDays}, 23).secondsSinceEpoch()));
  // And once more: nothing is left to book.
  EXPECT_EQ(runGenerator(dir, now.secondsSinceEpoch()), 0);
  EXPECT_EQ(q("SELECT COUNT(*) FROM expenses"), std::to_string(expected));
}

}  // namespace
}  // namespace tarvex::testing
