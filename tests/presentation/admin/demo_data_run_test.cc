// SPDX-License-Identifier: MIT
// The demo run from the diagnostics page over a real database file: its own
// checks first (an administrator's retyped password, never on a client),
// then the café with one new random password that signs a demo cashier in,
// and one audit entry that survives the run.
#include "presentation/admin/demo_data_run.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/async/spawn.h"
#include "core/platform/user_folders.h"
#include "data/daos/sync_logs_dao.h"
#include "data/daos/users_dao.h"
#include "data/providers/auth_provider.h"
#include "data/providers/database_providers.h"
#include "data/providers/preferences_provider.h"
#include "network/backup/backup_fixture.h"
#include "network/sync/sync_operation_mode.h"
#include "network/providers/sync_client_session.h"
#include "network/providers/sync_server.h"
#include "presentation/admin/demo_photo_settings.h"
#include "presentation/auth/auth.h"
#include "presentation/sync/sync_screens_fixture.h"
#include "network/client/demo_photo_http.h"
#include "support/database_rows.h"
#include "support/local_picture_server.h"
#include "support/manual_clock.h"
#include "support/plain_socket.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"

namespace tarvex {
namespace {

namespace fs = std::filesystem;
using testing::runUntilComplete;
// A whole demo café: seconds on a quiet machine, many more on a loaded one.
constexpr std::chrono::seconds kDemoRun{60};

// Runs the demo generator in a container of its own over a database file in a temporary folder.
// Tests sign in through auth(), start the generator through run(), and then look at the rows and
// files it left. Preferences, user folders and photo settings are overridden, so everything the
// container stores goes below that folder.
class DemoDataRunTest : public ::testing::Test {
 protected:
  DemoDataRunTest() {
    setDefaultLocaleName("es");
    // The photo settings come from a callback that copies the member when the provider is built. A
    // test can therefore fill photoSettings before the first run, but a later change is seen only
    // after the provider is invalidated.
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        databaseProvider.overrideWithValue(database),
        preferencesStoreProvider.overrideWith([this](Ref) { return PreferencesStore::open(folder.path() / "prefs"); }),
        demoPhotoSettingsProvider.overrideWith([this](Ref&) { return photoSettings; }),
        userFoldersProvider.overrideWithValue(UserFolders{.applicationSupport = (folder.path() / "support").string(),
                                                          .documents = std::nullopt,
                                                          .temporary = std::nullopt})});
    testing::seedBackupShop(*database);  // "u1" is the administrator Ana, password "secreta"; "Beto" a cashier
  }
  ~DemoDataRunTest() override {
    // The container goes first because its providers still use the database; closing is a task, so
    // the loop has to run until it ends.
    container.reset();
    runUntilComplete(database->close());
  }
  std::int64_t count(const std::string& sql) {
    // Expects a query with one integer in its first column, such as COUNT(*). A NULL or text
    // result makes std::get throw, and a query without rows has no front() to read.
    return std::get<std::int64_t>(testing::selectOn(*database, sql).front().at(0));
  }
  // Returns the message of a refused run, or an empty string when the run went through. Only
  // AppException is turned into text; another exception leaves the helper and fails the test.
  std::string failure(std::string password) {
    try {
      runUntilComplete(run()->run(std::move(password)), kDemoRun);
      return "";
    } catch (const AppException& e) {
      return e.message();
    }
  }
  std::shared_ptr<Auth> auth() { return container->read(signInProvider.notifier()); }
  // Looks the notifier up in the container on each call, so it can't be called once a test has
  // reset the container. A pointer taken earlier stays valid, because it shares ownership.
  std::shared_ptr<DemoDataRun> run() { return container->read(demoDataRunProvider.notifier()); }

  // Members are built in this order and destroyed in reverse: the folder has to exist before the
  // database file is opened in it, and it outlives the database.
  testing::TemporaryFolder folder;
  std::shared_ptr<AppDatabase> database = testing::openBackupDatabase(folder.path() / "shop.sqlite");
  // No source is named by default; only the picture test fills them in.
  DemoPhotoSettings photoSettings{.sources = std::nullopt, .get = demoPhotoHttpGet(),
                                  .clock = std::make_shared<testing::ManualClock>()};
  std::unique_ptr<ProviderContainer> container;
};

TEST_F(DemoDataRunTest, OnlyAnAdministratorWhoRetypesTheirPasswordOnTheirOwnDatabase) {
  const auto l10n = currentL10n();
  // Taken before the four refused attempts and compared after the last one, so a change to the
  // sales made by any of them shows.
  const std::int64_t sales = count("SELECT COUNT(*) FROM sales");
  // The password is Ana's real one, but nobody is signed in, so the refusal is about the missing
  // administrator and not about the password.
  EXPECT_EQ(failure("secreta"), l10n->settingsAdminOnlyAction());
  runUntilComplete(auth()->login("Beto", "clave"));
  // A cashier with their own correct password gets the same answer: the role decides before the
  // password can help.
  EXPECT_EQ(failure("clave"), l10n->settingsAdminOnlyAction());
  runUntilComplete(auth()->logout());
  runUntilComplete(auth()->login("Ana", "secreta"));
  EXPECT_EQ(failure("wrong"), l10n->sContrasenaIncorrecta());
  // Ana is still signed in and her password is right, so client mode is the one thing left that
  // can refuse the next attempt.
  container->read(syncModeProvider.notifier())->setClientMode();
  EXPECT_EQ(failure("secreta"), l10n->settingsDemoRefusedOnClient());

  EXPECT_EQ(count("SELECT COUNT(*) FROM sales"), sales);
  // A refusal has to clear the running flag as well, or the next press would be taken for a second
  // one and ignored.
  EXPECT_FALSE(run()->state().running);
}

TEST_F(DemoDataRunTest, TheCafeWithOneFreshPasswordShownOnceAndOneAuditEntry) {
  runUntilComplete(auth()->login("Ana", "secreta"));
  const std::optional<std::string> password = runUntilComplete(run()->run("secreta"), kDemoRun);

  ASSERT_TRUE(password.has_value());
  EXPECT_GE(password->size(), 10u);
  // Looks for the clear text in the password column: no match means the returned password was not
  // stored as it is, and the caller holds the readable copy.
  EXPECT_EQ(count("SELECT COUNT(*) FROM users WHERE password = '" + *password + "'"), 0);
  // 61 is the size of one demo café; the serving test further down reaches the same number from an
  // empty products table.
  EXPECT_EQ(count("SELECT COUNT(*) FROM products"), 61);
  EXPECT_EQ(count("SELECT COUNT(*) FROM audit_logs WHERE action = 'importData' AND entity_type = 'demoData'"), 1);
  // The run replaces the shop's data while Ana is signed in, and her session has to survive that.
  EXPECT_TRUE(auth()->state().signedIn());

  // A demo cashier signs in with it and finds today's turn open.
  runUntilComplete(auth()->logout());
  runUntilComplete(auth()->login("Caleb Turner", *password));
  EXPECT_TRUE(auth()->state().signedIn());
  // An open turn is one without an end time; the café has exactly one.
  EXPECT_EQ(count("SELECT COUNT(*) FROM working_turns WHERE end_time IS NULL"), 1);

  // A second run makes a new password.
  runUntilComplete(auth()->logout());
  runUntilComplete(auth()->login("Ana", "secreta"));
  const std::optional<std::string> again = runUntilComplete(run()->run("secreta"), kDemoRun);
  ASSERT_TRUE(again.has_value());
  EXPECT_NE(*again, *password);
}

TEST_F(DemoDataRunTest, FetchedPicturesAndAvatarsWhenASourceAnswersGeneratedOnesWhenNone) {
  runUntilComplete(auth()->login("Ana", "secreta"));
  // The argument is appended to the WHERE clause. "1" is true for every row, so products("1")
  // counts all products that have a picture.
  const auto products = [&](const std::string& where) {
    return count("SELECT COUNT(*) FROM products WHERE images IS NOT NULL AND " + where);
  };
  const fs::path avatars = folder.path() / "support" / "avatars";
  // COALESCE lets a NULL path and an empty one both count as no avatar.
  const std::string withAvatar = "SELECT COUNT(*) FROM users WHERE COALESCE(avatar_path, '') <> ''";
  const std::int64_t avatarsBefore = count(withAvatar);

  // Nothing answers: every picture is the generated bitmap, and no avatar is written.
  const std::string dead = "http://127.0.0.1:" + std::to_string(testing::freeTcpPort());
  // All four services point at a port where nothing listens. This is set before the first run, so
  // the provider picks it up when it is built and needs no invalidation yet.
  photoSettings.sources = demo::DemoPhotoSources{.encyclopedia = dead, .foodImages = dead, .mediaFiles = dead,
                                                 .avatars = dead};
  ASSERT_TRUE(runUntilComplete(run()->run("secreta"), kDemoRun).has_value());
  EXPECT_GT(products("1"), 0);
  // instr gives 0 where the marker is missing, so the query counts pictures that do not carry the
  // mark of a generated one. The check above it keeps this from passing merely because no product
  // has a picture.
  EXPECT_EQ(products("instr(CAST(images AS TEXT), 'Qk02bAAA') = 0"), 0) << "every picture a generated one";
  // The folder may be missing or present but empty; both mean no avatar was written. The exists
  // test comes first because is_empty throws on a missing path.
  EXPECT_FALSE(fs::exists(avatars) && !fs::is_empty(avatars));
  EXPECT_EQ(count(withAvatar), avatarsBefore);

  // A local server answers every service: the pictures it sent, an avatar file per user.
  testing::LocalPictureServer server;
  photoSettings.sources = demo::DemoPhotoSources{.encyclopedia = server.base(), .foodImages = server.base(),
                                                 .mediaFiles = server.base(), .avatars = server.base()};
  // The provider still holds the copy with the dead addresses from the first run. Without this the
  // second run would use them again and produce generated pictures.
  container->invalidate(demoPhotoSettingsProvider);
  ASSERT_TRUE(runUntilComplete(run()->run("secreta"), kDemoRun).has_value());
  EXPECT_EQ(products("instr(CAST(images AS TEXT), 'Qk02bAAA') > 0"), 0) << "no generated picture left";
  // The demo users; Ana keeps her own picture, and Beto's id ("u2", no UUID) makes no file name.
  // Stored by file name, which resolves inside the avatars folder.
  const auto withFiles = testing::selectOn(*database, "SELECT avatar_path FROM users WHERE avatar_path LIKE 'user_%.jpg'");
  // One file for each of the five demo users. Ana's picture ends in .png and so falls outside the
  // .jpg pattern. This is an ASSERT because the loop below would pass without checking anything on
  // an empty list.
  ASSERT_EQ(withFiles.size(), 5u);
  for (const auto& row : withFiles) EXPECT_TRUE(fs::exists(avatars / std::get<std::string>(row.at(0))));
  // Shows that the run left both original users in place: Ana with the path she had, Beto still
  // with none.
  EXPECT_EQ(testing::tableRowsText(*database, "users", "id, avatar_path", "id IN ('u1', 'u2')"),
            (std::vector<std::string>{"id='u1'; avatar_path='user_u1.png'; ", "id='u2'; avatar_path=NULL; "}));
  for (const auto& file : fs::directory_iterator(avatars)) EXPECT_GT(fs::file_size(file.path()), 400u);
}

TEST_F(DemoDataRunTest, ASecondPressWhileTheRunGoesDoesNothing) {
  runUntilComplete(auth()->login("Ana", "secreta"));
  std::optional<std::string> first;
  bool done = false;
  // The lambda captures nothing and takes everything as parameters: the closure is gone at the end
  // of this statement, while the coroutine frame keeps its parameters. password and finished are
  // references to locals, so the test must not end before the run does.
  spawn([](std::shared_ptr<DemoDataRun> running, std::optional<std::string>& password, bool& finished) -> Task<void> {
    password = co_await running->run("secreta");
    finished = true;
  }(run(), first, done));
  // The spawned task has already run up to its first suspension, so the flag is set before the
  // main loop turns again.
  ASSERT_TRUE(run()->state().running);

  EXPECT_EQ(runUntilComplete(run()->run("secreta"), kDemoRun), std::nullopt) << "answered at once, with no password";
  // Also keeps first and done alive until the coroutine has written to them.
  testing::runUntil([&] { return done; }, std::chrono::seconds(120), "the first run");
  ASSERT_TRUE(first.has_value());
  // The second press left no audit entry of its own, so it ended before doing any work.
  EXPECT_EQ(count("SELECT COUNT(*) FROM audit_logs WHERE entity_type = 'demoData'"), 1);
  EXPECT_EQ(count("SELECT COUNT(*) FROM products"), 61) << "one café, not two";
}

TEST_F(DemoDataRunTest, ARunOutlivedByItsContainerEndsCancelledWithoutTouchingIt) {
  runUntilComplete(auth()->login("Ana", "secreta"));
  testing::RunningTask<std::optional<std::string>> running(run()->run("secreta"));
  // The run must still be waiting here; if it had finished already, the reset below would cancel
  // nothing.
  ASSERT_FALSE(running.done());
  container.reset();  // the application closes while the run waits on the database worker
  // The run has to notice that its container is gone when it resumes, and end with this failure
  // instead of reading providers. The fixture's own reset() on the empty pointer then does
  // nothing.
  EXPECT_EQ(running.failure(), "operation cancelled");
}

// This device serves the shop: a real server on a free port and a real
// terminal on a database file of its own.
class DemoDataRunWhileServingTest : public ::testing::Test, public testing::SyncScreensFixture {
 protected:
  // Stores an administrator with a password and then sets the same id as the signed-in user,
  // without a login. Both are needed: the view model given here has no password, so the retyped
  // one can only be checked against the stored row.
  DemoDataRunWhileServingTest() {
    runUntilComplete(server.database->usersDao().createUser(
        UsersCompanion{.id = "admin", .name = "admin", .password = std::string("secret"), .role = UserRole::admin}, {}));
    server.container->read(syncModeProvider.notifier())->setServerMode();
    server.container->read(authProvider.notifier())->setSignedInUser(
        UserViewModel{.id = "admin", .name = "admin", .role = UserRole::admin});
    startServer();
  }
  // The server's own count of connected terminals. Tests poll it, since a finished connect or
  // disconnect on the client does not mean the server has already counted it.
  std::size_t terminals() { return server.container->read(syncServerProvider.notifier())->currentClients().size(); }
  std::int64_t serverCount(const std::string& sql) {
    return std::get<std::int64_t>(testing::selectOn(*server.database, sql).front().at(0));
  }
  std::shared_ptr<DemoDataRun> run() { return server.container->read(demoDataRunProvider.notifier()); }
};

TEST_F(DemoDataRunWhileServingTest, RefusedWhileATerminalIsConnectedThenRunsAndRestartsTheChangeLog) {
  // Puts one entry in the change log, so that there is something to clear, and remembers its
  // number for the check at the end.
  const std::int64_t lastSeq = runUntilComplete(server.database->syncLogsDao().append(
      "update", std::string("x"), "products", "update", "{}"));
  client.container->read(syncModeProvider.notifier())->setClientMode();
  auto session = client.container->read(syncClientProvider.notifier());
  runUntilComplete(session->connect({"ws://127.0.0.1:" + std::to_string(port) + "/ws", "Caja", serverFingerprint()}));
  testing::runUntil([&] { return terminals() == 1; }, testing::kDefaultTimeout, "the terminal was not counted");

  // Catches the exception itself to compare its message; ADD_FAILURE covers the case where the run
  // is not refused at all.
  try {
    runUntilComplete(run()->run("secret"));
    ADD_FAILURE() << "generated with a terminal connected";
  } catch (const AppException& e) {
    EXPECT_EQ(e.message(), currentL10n()->settingsDemoTerminalsConnected());
  }
  // No products and an untouched log entry: the refusal comes before anything is generated or
  // cleared.
  EXPECT_EQ(serverCount("SELECT COUNT(*) FROM products"), 0);
  EXPECT_EQ(serverCount("SELECT COUNT(*) FROM sync_logs"), 1);
  EXPECT_FALSE(run()->state().running);

  runUntilComplete(session->disconnect());
  // Without this wait the next run could still see the terminal and be refused again.
  testing::runUntil([&] { return terminals() == 0; }, testing::kDefaultTimeout, "the terminal did not leave");
  ASSERT_TRUE(runUntilComplete(run()->run("secret")).has_value());

  EXPECT_EQ(serverCount("SELECT COUNT(*) FROM products"), 61);
  // The log restarted past a gap: a terminal's old cursor asks for a full snapshot.
  EXPECT_EQ(serverCount("SELECT COUNT(*) FROM sync_logs"), 0);
  // sqlite_sequence holds the last number handed out, even when the table is empty. If lastSeq is
  // 1 it now holds 2, so the next entry gets at least 3 and a terminal whose cursor is 1 can tell
  // that 2 is missing.
  EXPECT_EQ(serverCount("SELECT seq FROM sqlite_sequence WHERE name = 'sync_logs'"), lastSeq + 1);
}

}  // namespace
}  // namespace tarvex
