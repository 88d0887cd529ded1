// SPDX-License-Identifier: MIT
// The first opening after an upgrade killed with SIGKILL, in a process of its
// own, right after the upgrade committed and before the open-time maintenance:
// the next opening finds the defaults the upgrade brought.
#include <gtest/gtest.h>
#include <gio/gio.h>

#include <csignal>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/database/app_database.h"
#include "data/migrations/migration_fixture.h"

namespace tarvex::testing {
namespace {

// Exit status, or minus the signal that ended it.
int runOpening(const std::string& file, const std::string& folder, bool killBeforeMaintenance) {
  std::vector<const char*> argv{TARVEX_DATABASE_OPEN_PROCESS, file.c_str(), folder.c_str()};
  if (killBeforeMaintenance) argv.push_back("--kill-before-maintenance");
  // GLib reads the arguments up to a null pointer, so this entry must come last, after the
  // optional flag.
  argv.push_back(nullptr);
  GError* error = nullptr;
  GSubprocess* process = g_subprocess_newv(argv.data(), G_SUBPROCESS_FLAGS_STDOUT_SILENCE, &error);
  if (process == nullptr) throw std::runtime_error(error->message);
  // The signal and exit status can be queried only once the child has ended.
  g_subprocess_wait(process, nullptr, nullptr);
  // An exit status exists only for a child that ended by itself, so the signal is asked for first;
  // a SIGKILL comes back as -9, which no exit status can equal.
  const int status = g_subprocess_get_if_signaled(process) ? -g_subprocess_get_term_sig(process)
                                                           : g_subprocess_get_exit_status(process);
  g_object_unref(process);
  return status;
}

class UpgradeKillTest : public MigrationTest {};

TEST_F(UpgradeKillTest, AKillBeforeTheMaintenanceOfAnUpgradeKeepsItsDefaultCategories) {
  buildOldFile(30);
  // With the table emptied, the 16 rows counted after the kill can only have come from the killed
  // opening.
  connect().exec("DELETE FROM expense_categories");

  ASSERT_EQ(runOpening(dbPath(), folder(), true), -SIGKILL);
  EXPECT_EQ(count("PRAGMA user_version"), AppDatabase::schemaVersion);
  EXPECT_EQ(count("SELECT COUNT(*) FROM expense_categories"), 16);

  ASSERT_EQ(runOpening(dbPath(), folder(), false), 0);
  // Still 16, not 32: the completed opening must not add the defaults a second time.
  EXPECT_EQ(count("SELECT COUNT(*) FROM expense_categories"), 16);
  EXPECT_EQ(text("SELECT value FROM app_settings WHERE key = '_expense_icon_repair_v1'"), "true");
}

TEST_F(UpgradeKillTest, AKillBeforeTheMaintenanceOfANewFileSeedsItAtTheNextOpening) {
  ASSERT_EQ(runOpening(dbPath(), folder(), true), -SIGKILL);
  // 0 is what SQLite reports for a file whose version was never set, so the next opening still has
  // a new file to set up.
  EXPECT_EQ(count("PRAGMA user_version"), 0);

  ASSERT_EQ(runOpening(dbPath(), folder(), false), 0);
  EXPECT_EQ(count("PRAGMA user_version"), AppDatabase::schemaVersion);
  EXPECT_EQ(count("SELECT COUNT(*) FROM expense_categories"), 16);
}

TEST_F(UpgradeKillTest, ADefaultDeletedOrRenamedAfterAnUpgradeDoesNotComeBack) {
  buildOldFile(30);
  openWithAppDatabase();
  connect().exec("DELETE FROM expense_categories WHERE name = 'Rent'");
  connect().exec("UPDATE expense_categories SET name = 'Luz y agua' WHERE name = 'Utilities'");

  ASSERT_EQ(runOpening(dbPath(), folder(), true), -SIGKILL);
  ASSERT_EQ(runOpening(dbPath(), folder(), false), 0);
  // Matching by name catches the renamed row too, should its old name be added again.
  EXPECT_EQ(count("SELECT COUNT(*) FROM expense_categories WHERE name IN ('Rent', 'Utilities')"), 0);
  // 16 defaults less the deleted one; the renamed row still counts.
  EXPECT_EQ(count("SELECT COUNT(*) FROM expense_categories"), 15);
}

}  // namespace
}  // namespace tarvex::testing
