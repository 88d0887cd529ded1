// SPDX-License-Identifier: MIT
// Saving and restoring a backup from the settings over a real database file
// and real files: who may restore, what a cancelled dialog leaves, and the
// busy state the rows show.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "core/l10n/app_exception.h"
#include "core/platform/file_chooser.h"
#include "core/platform/user_folders.h"
#include "data/daos/users_dao.h"
#include "data/daos/audit_logs_dao.h"
#include "data/database/app_database.h"
#include "data/providers/auth_provider.h"
#include "presentation/settings/backup_operation.h"
#include "presentation/sync/sync_screens_fixture.h"
#include "presentation/users/users_presentation_fixture.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

namespace fs = std::filesystem;
using testing::runUntil;
using testing::runUntilComplete;

// Answers every save and open with the given place (none: cancelled) and counts the requests.
class BackupFileChooser : public FileChooser {
 public:
  std::optional<fs::path> answer;
  int opened = 0;
  int saved = 0;
  Task<std::optional<fs::path>> openFile(OpenFileRequest) override {
    // Counted before the answer is given, so a cancelled dialog counts as asked too.
    ++opened;
    return readyTask(answer);
  }
  Task<std::optional<fs::path>> saveFile(SaveFileRequest) override {
    ++saved;
    return readyTask(answer);
  }
};

class BackupOperationTest : public ::testing::Test {
 protected:
  BackupOperationTest() {
    f.addUser("admin", UserRole::admin, "Ana");
    f.addUser("cash", UserRole::cashier, "Beto");
    // The listener records changes and not the state at the time of subscribing, which is why
    // tests can expect an empty list when nothing happened.
    states = f.container->listen(backupOperationProvider,
                                 [this](const BackupOperationState& state) { seen.push_back(state); });
  }
  std::shared_ptr<BackupOperation> operation() { return f.container->read(backupOperationProvider.notifier()); }
  // Returns the message shown to the user, or an empty string if the import ended without an
  // AppException. Any other exception passes through and fails the test.
  std::string importFailure(std::string password) {
    try {
      runUntilComplete(operation()->importBackup(chooser, BackupImportMode::replace, std::move(password)));
      return "";
    } catch (const AppException& e) {
      return e.message();
    }
  }
  std::vector<AuditLog> audit() { return runUntilComplete(f.database->auditLogsDao().getAllLogs()); }

  testing::UsersPresentationFixture f;
  std::shared_ptr<BackupFileChooser> chooser = std::make_shared<BackupFileChooser>();
  std::vector<BackupOperationState> seen;
  // Declared last so that it is destroyed first, while the list its listener writes to and the
  // container it came from still exist.
  Subscription states;
};

TEST_F(BackupOperationTest, OnlyAnAdministratorWhoRetypesTheirPasswordIsAskedForAFile) {
  const auto l10n = currentL10n();
  // The rows run in order over one sign-in state: nobody is signed in for the first, and each
  // later row signs in its own user. The cashier gives the right password and is still refused, so
  // the role is judged apart from the password.
  const struct {
    const char* who;
    UserRole role;
    const char* password;
    std::string_view message;
  } cases[] = {
      {nullptr, UserRole::admin, "secret", l10n->settingsAdminOnlyAction()},
      {"cash", UserRole::cashier, "secret", l10n->settingsAdminOnlyAction()},
      {"admin", UserRole::admin, "wrong", l10n->sContrasenaIncorrecta()},
      {"admin", UserRole::admin, "", l10n->sContrasenaIncorrecta()},
  };
  // A file is on offer, so a dialog opened too early would be answered and counted. The zero count
  // below shows that the checks come first.
  chooser->answer = f.folder.path() / "anything.tarvexbackup";
  for (const auto& c : cases) {
    if (c.who) f.signIn(c.who, c.role);
    EXPECT_EQ(importFailure(c.password), c.message) << (c.who ? c.who : "nobody") << " / " << c.password;
  }
  EXPECT_EQ(chooser->opened, 0);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(f.users().size(), 2u);
}

TEST_F(BackupOperationTest, CancelledDialogsWriteNothingAndLeaveTheStateIdle) {
  f.signIn("admin", UserRole::admin);
  // The chooser has no answer yet, which stands for a cancelled dialog. The result is false and
  // not an exception, because cancelling is no error.
  EXPECT_FALSE(runUntilComplete(operation()->importBackup(chooser, BackupImportMode::merge, "secret")));
  EXPECT_TRUE(seen.empty()) << "no file: the state is not touched";

  EXPECT_FALSE(runUntilComplete(operation()->exportBackup(chooser)));
  // An export is already busy when its dialog is cancelled, so it passes through exporting and has
  // to return to idle. An import turns busy only once it has a file.
  EXPECT_EQ(seen, (std::vector<BackupOperationState>{BackupOperationState::exporting, BackupOperationState::idle}));
  EXPECT_TRUE(audit().empty());
  for (const auto& entry : fs::recursive_directory_iterator(f.folder.path())) {
    EXPECT_NE(entry.path().extension(), ".tarvexbackup") << entry.path();
  }
}

TEST_F(BackupOperationTest, ASavedFileRestoresWhatItHeldAndEachStepIsAudited) {
  f.signIn("admin", UserRole::admin);
  chooser->answer = f.folder.path() / "saved" / "copia.tarvexbackup";
  fs::create_directories(chooser->answer->parent_path());
  EXPECT_TRUE(runUntilComplete(operation()->exportBackup(chooser)));
  EXPECT_GT(fs::file_size(*chooser->answer), 0u);
  const auto exportEntries = audit();
  // ASSERT, because the next lines index the first entry. The one entry also shows that signing in
  // through the fixture leaves no audit record of its own.
  ASSERT_EQ(exportEntries.size(), 1u);
  EXPECT_EQ(exportEntries[0].action, AuditAction::exportData);
  EXPECT_EQ(exportEntries[0].details, "copia.tarvexbackup");
  // Added after the export, so the file does not hold this user. The count goes from 3 back to 2
  // if the replace really dropped what was there.
  f.addUser("later", UserRole::cashier, "Después");

  EXPECT_TRUE(runUntilComplete(operation()->importBackup(chooser, BackupImportMode::replace, "secret")));

  // Both operations report through the same state, and the export must be idle again before the
  // import turns busy.
  EXPECT_EQ(seen, (std::vector<BackupOperationState>{BackupOperationState::exporting, BackupOperationState::idle,
                                                     BackupOperationState::importing, BackupOperationState::idle}));
  EXPECT_EQ(f.users().size(), 2u);
  // The log is the file's (taken before the export was audited), then the import's entry.
  const std::vector<AuditLog> entries = audit();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].action, AuditAction::importData);
  EXPECT_EQ(entries[0].entityType, "backup");
  EXPECT_EQ(entries[0].details, "copia.tarvexbackup");
}

// The file holds every user's password hash. Even with a umask that lets
// everyone read, the saved file is its owner's alone, and a file that was
// there before (however open) is replaced whole by one made so.
TEST_F(BackupOperationTest, TheSavedFileIsReadableByItsOwnerAloneWhateverWasThere) {
  f.signIn("admin", UserRole::admin);
  struct Case {
    const char* what;
    std::optional<std::string> before;  // none: no file yet
    fs::perms beforeMode = fs::perms::none;
  };
  // No file and an empty file are separate cases: an empty string still creates a file, with a
  // mode that a plain overwrite would keep.
  const std::vector<Case> cases = {
      {"a new file", std::nullopt},
      {"an empty file others may read", std::string(), fs::perms(0644)},
      {"an old backup everyone may write", std::string("old backup"), fs::perms(0666)},
  };
  // With no umask bits nothing is taken away from the mode a file is created with, so the tight
  // mode must come from the export itself. The umask belongs to the whole process and is put back
  // after the loop.
  const mode_t umaskBefore = ::umask(0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path target = f.folder.path() / (std::string(c.what) + ".tarvexbackup");
    if (c.before) {
      // The temporary stream closes at the end of this statement, so the old content is on disk
      // before the mode is set and the export runs.
      std::ofstream(target, std::ios::binary) << *c.before;
      fs::permissions(target, c.beforeMode);
    }
    chooser->answer = target;
    EXPECT_TRUE(runUntilComplete(operation()->exportBackup(chooser)));
    // Masked to the permission bits, this must be exactly 0600; any bit for group or others fails.
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // The old text is 10 bytes long, so a larger file shows that something new was written in all
    // three cases.
    EXPECT_GT(fs::file_size(target), std::string("old backup").size());
  }
  ::umask(umaskBefore);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(f.folder.path())) left.push_back(entry.path().filename().string());
  // Counts names that contain the extension but go on after it, such as "copia.tarvexbackup.tmp".
  // The three saved files end with it and are not counted.
  EXPECT_EQ(std::count_if(left.begin(), left.end(), [](const std::string& name) {
              return name.find(".tarvexbackup") != std::string::npos && !name.ends_with(".tarvexbackup");
            }), 0) << "no temporary file is left beside them";
}

TEST_F(BackupOperationTest, AReplaceThatRemovesTheRestoringAdministratorSignsThemOut) {
  f.signIn("admin", UserRole::admin);
  chooser->answer = f.folder.path() / "copia.tarvexbackup";
  EXPECT_TRUE(runUntilComplete(operation()->exportBackup(chooser)));
  // Added after the export, so the backup does not know the user who is about to restore it.
  f.addUser("boss", UserRole::admin, "Jefa");
  f.signIn("boss", UserRole::admin);

  EXPECT_TRUE(runUntilComplete(operation()->importBackup(chooser, BackupImportMode::replace, "secret")));

  EXPECT_FALSE(f.user("boss").has_value());
  // The signed-in user's row is gone after the replace, so keeping the session would leave someone
  // signed in who no longer exists.
  EXPECT_FALSE(f.container->read(authProvider).has_value());
}

// A page of the sales overwritten while the shop runs: its rows cannot be
// wiped in place, so the settings' replace builds a new file from the backup
// and keeps the damaged one beside it, as it was.
TEST_F(BackupOperationTest, OverADamagedFileAReplaceRestoresIntoANewFileAndKeepsTheDamagedOne) {
  f.signIn("admin", UserRole::admin);
  chooser->answer = f.folder.path() / "copia.tarvexbackup";
  EXPECT_TRUE(runUntilComplete(operation()->exportBackup(chooser)));
  f.addUser("later", UserRole::cashier, "Después");
  // Moves all pages from the write-ahead log into the main file and empties the log. Otherwise
  // SQLite could read the sales page from the log and never meet the damage written below.
  runUntilComplete(f.database->customStatement("PRAGMA wal_checkpoint(TRUNCATE)"));
  // The root page is where reading the sales table starts, so damaging it makes the whole table
  // unreadable while the other tables keep their pages.
  const auto root = runUntilComplete(f.database->customSelect("SELECT rootpage FROM sqlite_schema WHERE name = 'sales'"));
  const auto size = runUntilComplete(f.database->customSelect("PRAGMA page_size"));
  const std::int64_t pageSize = std::get<std::int64_t>(size.front().at(0));
  const fs::path file = f.database->path();
  {
    // Opened for reading and writing, because writing alone would empty the file and not just
    // overwrite one page.
    std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
    // SQLite numbers pages from 1, so page 5 with a page size of 4096 starts at byte 4 * 4096 =
    // 16384.
    out.seekp((std::get<std::int64_t>(root.front().at(0)) - 1) * pageSize);
    const std::string garbage(static_cast<std::size_t>(pageSize), '\xA5');
    // The stream closes at the end of this block, which gets its buffered bytes into the file
    // before the database reads it again.
    out.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
  }
  // The page is read again from the file, as after the cache let it go.
  runUntilComplete(f.database->customStatement("PRAGMA shrink_memory"));
  // Adding up a column has to read the table itself, so it meets the overwritten page. The failure
  // is expected, and it is what makes the database notice the damage.
  EXPECT_ANY_THROW(runUntilComplete(f.database->customSelect("SELECT SUM(amount_paid) FROM sales")));
  // The restore below takes the new-file way because of this flag, so the test stops here if the
  // damage was not noticed.
  ASSERT_TRUE(f.database->isDamaged());
  std::ifstream damaged(file, std::ios::binary);
  // Read before the restore, to be compared byte for byte with the copy that is kept. The extra
  // parentheses around the first iterator stop the line from being parsed as a function
  // declaration.
  const std::string damagedBytes((std::istreambuf_iterator<char>(damaged)), std::istreambuf_iterator<char>());

  EXPECT_TRUE(runUntilComplete(operation()->importBackup(chooser, BackupImportMode::replace, "secret")));

  // The same database object has to work on the new file, without the test opening it again.
  EXPECT_FALSE(f.database->isDamaged());
  EXPECT_EQ(f.users().size(), 2u);
  EXPECT_FALSE(f.user("later").has_value());
  std::vector<fs::path> kept;
  for (const auto& entry : fs::directory_iterator(file.parent_path())) {
    // The damaged file is kept in the same folder under the old name without its extension,
    // followed by ".damaged-" and an ending the test leaves open.
    if (entry.path().filename().string().starts_with(file.stem().string() + ".damaged-")) kept.push_back(entry.path());
  }
  ASSERT_EQ(kept.size(), 1u);
  std::ifstream keptFile(kept.front(), std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(keptFile)), std::istreambuf_iterator<char>()), damagedBytes);
  EXPECT_FALSE(f.container->read(authProvider).has_value()) << "the backup's users sign in again";
}

// This device serves the shop: a real server on a free port and a real
// terminal on a database file of its own.
class BackupWhileServingTest : public ::testing::Test, public testing::SyncScreensFixture {
 protected:
  // The override is handed to the base constructor before the base's folder exists. The lambda
  // only captures this, and may run only after the base is built, when the provider is first read.
  BackupWhileServingTest()
      : SyncScreensFixture({userFoldersProvider.overrideWith([this](Ref) {
          return UserFolders{.applicationSupport = (folder.path() / "server" / "support").string(),
                             .documents = std::nullopt,
                             .temporary = std::nullopt};
        })}) {}

  void addUser(const std::string& id, UserRole role) {
    runUntilComplete(server.database->usersDao().createUser(
        UsersCompanion{.id = id, .name = id, .password = std::string("secret"), .role = role}, {}));
  }
  std::size_t userCount() { return runUntilComplete(server.database->usersDao().getUsers()).size(); }
  // Works on the server's container: the device that holds the shop's data is the one that saves
  // and restores.
  std::shared_ptr<BackupOperation> operation() {
    return server.container->read(backupOperationProvider.notifier());
  }
  std::size_t terminals() { return server.container->read(syncServerProvider.notifier())->currentClients().size(); }

  std::shared_ptr<BackupFileChooser> chooser = std::make_shared<BackupFileChooser>();
};

TEST_F(BackupWhileServingTest, ARestoreIsRefusedWhileATerminalIsConnectedAndGoesAheadOnceItHasLeft) {
  addUser("admin", UserRole::admin);
  // Sets the session directly, without the sign-in screen. The import still checks the retyped
  // password, so the user must also exist in the database, as added above.
  server.container->read(authProvider.notifier())
      ->setSignedInUser(UserViewModel{.id = "admin", .name = "admin", .role = UserRole::admin});
  startServer();
  chooser->answer = folder.path() / "copia.tarvexbackup";
  EXPECT_TRUE(runUntilComplete(operation()->exportBackup(chooser)));
  // Not in the saved file, so the user count tells whether a restore took place: 2 while refused,
  // 1 afterwards.
  addUser("later", UserRole::cashier);
  // The export has already opened one dialog, so the later check compares with this number and not
  // with 0.
  const int savesAndOpens = chooser->saved + chooser->opened;

  client.container->read(syncModeProvider.notifier())->setClientMode();
  auto session = client.container->read(syncClientProvider.notifier());
  runUntilComplete(session->connect({"ws://127.0.0.1:" + std::to_string(port) + "/ws", "Caja", serverFingerprint()}));
  // The server counts its terminals on its own side, so the end of connect() is not enough.
  // Without this wait the import could run before the terminal counts and not be refused.
  runUntil([&] { return terminals() == 1; }, testing::kDefaultTimeout, "the terminal was not counted");

  // A merge is refused just like a replace, although it does not wipe the existing rows.
  for (const BackupImportMode mode : {BackupImportMode::replace, BackupImportMode::merge}) {
    try {
      runUntilComplete(operation()->importBackup(chooser, mode, "secret"));
      // This records a failure without throwing, so the handler below cannot hide an import that
      // went through.
      ADD_FAILURE() << "imported with a terminal connected";
    } catch (const AppException& e) {
      EXPECT_EQ(e.message(), currentL10n()->settingsBackupClientsConnected());
    }
  }
  EXPECT_EQ(chooser->saved + chooser->opened, savesAndOpens) << "no file dialog while refused";
  EXPECT_EQ(userCount(), 2u);
  // A refusal must not leave the rows looking busy.
  EXPECT_EQ(server.container->read(backupOperationProvider), BackupOperationState::idle);

  runUntilComplete(session->disconnect());
  // Leaving takes a moment to reach the server as well; importing right after disconnect() could
  // still be refused.
  runUntil([&] { return terminals() == 0; }, testing::kDefaultTimeout, "the terminal did not leave");
  EXPECT_TRUE(runUntilComplete(operation()->importBackup(chooser, BackupImportMode::replace, "secret")));
  EXPECT_EQ(userCount(), 1u) << "the file's users only";
}

}  // namespace
}  // namespace tarvex
