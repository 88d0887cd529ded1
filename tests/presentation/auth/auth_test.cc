// SPDX-License-Identifier: MIT
#include "presentation/auth/auth.h"

#include <gtest/gtest.h>

#include <fstream>

#include "data/daos/users_dao.h"
#include "data/database/app_database.h"
#include "data/providers/auth_provider.h"
#include "data/providers/database_providers.h"
#include "data/providers/preferences_provider.h"
#include "network/providers/sync_client_session.h"
#include "network/providers/sync_client_terminal.h"
#include "network/server/support/shop_server_fixture.h"
#include "network/sync/sync_operation_mode.h"
#include "presentation/auth/admin_setup_state.h"
#include "presentation/errors/friendly_error_message.h"
#include "repositories/users/user_providers.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"

namespace tarvex {
namespace {

using testing::runUntilComplete;

// Signs users in and out and sets up the first administrator against real databases, then compares
// the state held, the events sent, the audit rows and the saved preferences. AuthTest plays a
// single device whose own database checks the password. ClientAuthTest uses the same kind of
// notifier on a terminal joined to a running shop server, which must be up before the terminal
// connects. Query results are flattened by joinedRows into one string, so that rows can be
// compared whole. The last test only parses a server's answer.
std::string joinedRows(const std::vector<sqlite::QueryRow>& rows) {
  std::string out;
  for (const auto& row : rows) {
    for (std::size_t i = 0; i < row.size(); ++i)
      out += (i ? "|" : "") + std::visit(
                                   [](const auto& value) -> std::string {
                                     using V = std::decay_t<decltype(value)>;
                                     // The branch is picked at compile time for each type a cell
                                     // can hold. Anything but text or an integer comes out as
                                     // "NULL", so a query read this way should not select real
                                     // numbers or blobs.
                                     if constexpr (std::is_same_v<V, std::string>) return value;
                                     else if constexpr (std::is_same_v<V, std::int64_t>) return std::to_string(value);
                                     else return "NULL";
                                   },
                                   row.at(i));
    // The last row gets its line break too: a count of one reads "1\n", and no rows at all read
    // "".
    out += "\n";
  }
  return out;
}

// A device with its own database file and preferences, in local mode.
class AuthTest : public ::testing::Test {
 protected:
  AuthTest() {
    // The lambda below takes its own copy of this path, since it may run after the constructor has
    // returned.
    const std::filesystem::path prefs = folder.path() / "prefs";
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        preferencesStoreProvider.overrideWith([prefs](Ref) { return PreferencesStore::open(prefs); }),
        databaseProvider.overrideWithValue(database)});
    auth = container->read(signInProvider.notifier());
    // Listening starts before any sign-in, so changes holds each event of the test in order. The
    // callback uses this, which is why the destructor cancels it first.
    events = auth->authStateChanges().listen([this](const bool& signedIn) { changes.push_back(signedIn); });
  }
  ~AuthTest() override {
    events.cancel();
    // The notifier came from the container, so it is released before the container, and the
    // database is closed last, once no provider is left to use it.
    auth.reset();
    container.reset();
    runUntilComplete(database->close());
  }

  // Goes through the DAO instead of plain SQL, so the password is stored in the form that login
  // checks.
  std::string addUser(const std::string& name, const std::string& password, UserRole role,
                      std::vector<TarvexModules> modules) {
    auto dao = container->read(usersDaoProvider);
    return runUntilComplete(dao->createUser(UsersCompanion::insert(name, password, {.role = role}), modules));
  }
  std::string auditRows() {
    // Ordering by rowid gives the entries in the order they were written, so a login can be told
    // from the logout after it.
    return joinedRows(runUntilComplete(database->customSelect(
        "SELECT action, entity_type, entity_id, user_id, user_name, user_role FROM audit_logs ORDER BY rowid")));
  }
  // Reads the file on disk, not the provider, to see what was really saved. A file that does not
  // exist yet counts as an empty object, so contains() can be asked at any time.
  nlohmann::json savedPreferences() {
    std::ifstream in(folder.path() / "prefs" / PreferencesStore::kFileName);
    if (!in) return nlohmann::json::object();
    return nlohmann::json::parse(in);
  }

  // Declared first because the database's path comes from it; it is also destroyed last of these
  // members, after the database file has been closed.
  testing::TemporaryFolder folder;
  std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>(
      AppDatabase::Options{(folder.path() / "my_database.sqlite").string(), nullptr, false});
  std::unique_ptr<ProviderContainer> container;
  std::shared_ptr<Auth> auth;
  std::vector<bool> changes;
  Subscription events;
};

TEST_F(AuthTest, LocalSignInNeedsTheExactNameAndPasswordAndIsAudited) {
  const std::string id = addUser("Ana", "secret", UserRole::cashier,
                                 {TarvexModules::comandas, TarvexModules::dashboard, TarvexModules::pos});
  // A wrong case in the name, a wrong case in the password, a trailing space and an unknown user
  // must all give the same error kind, so the answer does not tell which part was wrong.
  for (auto [name, password] : {std::pair{"ana", "secret"}, {"Ana", "Secret"}, {"Ana ", "secret"}, {"Bob", "x"}}) {
    runUntilComplete(auth->login(name, password));
    ASSERT_EQ(auth->state().kind, AuthState::Kind::error) << name;
    EXPECT_EQ(auth->state().error->kind(), AppExceptionKind::invalidCredentials) << name;
    EXPECT_FALSE(auth->state().user.has_value());
  }
  EXPECT_TRUE(changes.empty());  // failures emit nothing
  EXPECT_EQ(auditRows(), "");

  runUntilComplete(auth->login("Ana", "secret"));
  ASSERT_TRUE(auth->state().signedIn());
  const UserViewModel& user = *auth->state().user;
  EXPECT_EQ(user.id, id);
  EXPECT_EQ(user.role, UserRole::cashier);
  EXPECT_EQ(user.modules.size(), 3u);
  EXPECT_EQ(container->read(authProvider), auth->state().user);  // what repositories read
  EXPECT_EQ(changes, std::vector<bool>{true});
  // The user's id appears twice because a sign-in entry is about the user and also made by that
  // user.
  EXPECT_EQ(auditRows(), "login|auth|" + id + "|" + id + "|Ana|cashier\n");

  // A changed record of one's own: held at once, no event.
  UserViewModel changed = user;
  changed.avatarPath = "ana.png";
  auth->updateUser(changed);
  EXPECT_EQ(container->read(authProvider)->avatarPath, "ana.png");
  EXPECT_EQ(changes, std::vector<bool>{true});
}

TEST_F(AuthTest, SignOutIsAuditedForTheHeldUserAndKeepsAServerRunningInServerMode) {
  const std::string id = addUser("Ana", "secret", UserRole::admin, {TarvexModules::dashboard});
  // The mode set before signing in, and the mode expected once signed out.
  struct Case {
    SyncOperationMode mode;
    SyncOperationMode after;
  };
  for (Case c : {Case{SyncOperationMode::server, SyncOperationMode::server},
                 Case{SyncOperationMode::local, SyncOperationMode::local}}) {
    auto mode = container->read(syncModeProvider.notifier());
    c.mode == SyncOperationMode::server ? mode->setServerMode() : mode->setLocalMode();
    // Saved in both rounds, whatever the running mode, so the local round has a stored mode that
    // signing out must remove.
    runUntilComplete(container->read(syncSettingsProvider.notifier())->setServerMode());
    runUntilComplete(auth->login("Ana", "secret"));
    ASSERT_TRUE(auth->state().signedIn());
    runUntilComplete(auth->logout());
    const bool keepsServer = c.mode == SyncOperationMode::server;
    // Clearing the preferences may still be running when logout() completes, so the file is polled
    // until it agrees. In server mode the key is there already and the wait ends at once.
    testing::runUntil([&] { return savedPreferences().contains("sync_mode_name") == keepsServer; },
                      testing::kDefaultTimeout, "the clearing left running");
    EXPECT_FALSE(auth->state().user.has_value());
    EXPECT_FALSE(container->read(authProvider).has_value());
    EXPECT_EQ(container->read(syncModeProvider), c.after);
    EXPECT_EQ(savedPreferences().contains("sync_mode_name"), c.mode == SyncOperationMode::server)
        << nameOf(c.mode);
  }
  // One listener heard both rounds, and each gave exactly one true and one false.
  EXPECT_EQ(changes, (std::vector<bool>{true, false, true, false}));
  const std::string login = "login|auth|" + id + "|" + id + "|Ana|admin\n";
  const std::string logout = "logout|auth|" + id + "|" + id + "|Ana|admin\n";
  // The setting changes are recorded only while a user is held: none here
  // (set before each sign-in, cleared after each sign-out).
  EXPECT_EQ(auditRows(), login + logout + login + logout);

  // Nobody held: no entry, the mode steps still run.
  container->read(syncModeProvider.notifier())->setClientMode();
  // Starts from client mode, so ending in local mode shows that the mode was reset even without a
  // user to sign out.
  runUntilComplete(auth->logout());
  EXPECT_EQ(container->read(syncModeProvider), SyncOperationMode::local);
  EXPECT_EQ(auditRows(), login + logout + login + logout);
}

TEST_F(AuthTest, TheFirstAdministratorIsCreatedOnlyWhileNoneExists) {
  AdminSetupNotifier setup(*container);
  // The spaces around the name and inside the password are deliberate: the name must be stored
  // with them, and the sign-in at the end must accept both as typed.
  runUntilComplete(setup.createAdmin(" Jefe ", "clave 1"));
  ASSERT_EQ(setup.state().kind, AdminSetupState::Kind::idle);
  // The inner select is ordered so that group_concat lists the modules as they were inserted. Of
  // the password only the first 14 characters, "pbkdf2:100000:", and the total length are
  // compared, which checks its format without fixing the rest.
  EXPECT_EQ(joinedRows(runUntilComplete(database->customSelect(
                "SELECT name, role, (SELECT group_concat(module, ',') FROM (SELECT module FROM permissions p "
                "WHERE p.user_id = users.id ORDER BY rowid)), (SELECT COUNT(*) FROM user_areas a WHERE "
                "a.user_id = users.id), substr(password, 1, 14), length(password) FROM users"))),
            " Jefe |admin|dashboard,pos,inventory,reports,management,settings,comandas|0|pbkdf2:100000:|143\n");

  // A second set-up (another screen, a stale one) is refused by the
  // creating transaction itself, with nothing written.
  runUntilComplete(setup.createAdmin("Otro", "clave"));
  EXPECT_EQ(setup.state().kind, AdminSetupState::Kind::error);
  // The message is compared in the form the screen would show, so the refusal must come out as an
  // AppException and not as a raw database failure.
  const std::optional<AppException> shown = shownAppException(setup.state().error);
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->message(), AppException::unauthorized().message());
  EXPECT_EQ(joinedRows(runUntilComplete(database->customSelect("SELECT COUNT(*) FROM users"))), "1\n");

  // The new administrator signs in with the name and password as typed.
  runUntilComplete(auth->login(" Jefe ", "clave 1"));
  EXPECT_TRUE(auth->state().signedIn());
}

// A client terminal against the real sync server of a small shop.
class ClientAuthTest : public testing::ShopServerFixture {
 protected:
  void SetUp() override {
    // The shop must be running first, because chosen() asks the server for its port and
    // certificate fingerprint. The terminal is connected before it is put in client mode, and the
    // tests sign in only after both.
    startShop();
    terminal = std::make_unique<testing::SyncClientTerminal>(folder.path() / "client");
    runUntilComplete(terminal->holder()->connect(chosen()));
    terminal->container->read(syncModeProvider.notifier())->setClientMode();
    auth = terminal->container->read(signInProvider.notifier());
  }
  void TearDown() override {
    // The terminal and its notifier go before the fixture takes down the server they are connected
    // to.
    auth.reset();
    terminal.reset();
    ShopServerFixture::TearDown();
  }
  // Describes the running test server as a user would have picked it; the port and the fingerprint
  // are read at the time of the call.
  ChosenSyncServer chosen() const {
    return {"ws://127.0.0.1:" + std::to_string(server->port()) + "/ws", "Caja", server->certificateFingerprint()};
  }
  std::unique_ptr<testing::SyncClientTerminal> terminal;
  std::shared_ptr<Auth> auth;
};

TEST_F(ClientAuthTest, SignsInThroughTheServerLoadsItsDataAndSignsOutToLocalMode) {
  runUntilComplete(auth->login("ana", "wrong"));
  ASSERT_EQ(auth->state().kind, AuthState::Kind::error);
  EXPECT_EQ(auth->state().error->kind(), AppExceptionKind::invalidCredentials) << "as a sign-in on the server says";

  runUntilComplete(auth->login("ana", "secret"));
  ASSERT_TRUE(auth->state().signedIn()) << (auth->state().error ? auth->state().error->message() : "");
  EXPECT_EQ(auth->state().user->id, "u-ana");
  EXPECT_EQ(auth->state().user->role, UserRole::admin);
  EXPECT_FALSE(auth->state().user->avatarPath.has_value());
  // terminal->text() asks the terminal's database and text() the shop's. Equal product names show
  // that signing in also brought the shop's data over.
  EXPECT_EQ(terminal->text("SELECT name FROM products WHERE id = 'p1'"), text("SELECT name FROM products WHERE id = 'p1'"));
  // The sign-in entry stays on this device.
  EXPECT_EQ(terminal->text("SELECT user_name FROM audit_logs WHERE action = 'login'"), "ana");
  EXPECT_EQ(text("SELECT COUNT(*) FROM audit_logs WHERE action = 'login'"), "0");

  // Signing out has to undo more than the user: the connection is dropped, the mode goes back to
  // local, and the entry is written on the terminal.
  runUntilComplete(auth->logout());
  EXPECT_FALSE(auth->state().user.has_value());
  EXPECT_EQ(terminal->container->read(syncModeProvider), SyncOperationMode::local);
  EXPECT_EQ(terminal->session().state, SyncClientState::disconnected);
  EXPECT_EQ(terminal->text("SELECT COUNT(*) FROM audit_logs WHERE action = 'logout'"), "1");
}

TEST(SignInAnswerTest, AServersUserMapReadsLeniently) {
  // The missing name becomes empty, the unknown role "chef" falls back to cashier, the unknown
  // module "kitchen" is skipped while its neighbours keep their order, and missing areas give an
  // empty list.
  const UserViewModel user = userFromSignInAnswer(
      Json{{"id", "u1"}, {"role", "chef"}, {"modules", {"pos", "kitchen", "dashboard"}}});
  EXPECT_EQ(user.name, "");
  EXPECT_EQ(user.role, UserRole::cashier);
  EXPECT_EQ(user.modules, (std::vector<TarvexModules>{TarvexModules::pos, TarvexModules::dashboard}));
  EXPECT_TRUE(user.areaIds.empty());
  EXPECT_EQ(userFromSignInAnswer(Json{{"id", "u2"}, {"role", "waiter"}, {"areaIds", {"a1"}}}).role, UserRole::waiter);
  // The leniency ends at the id: a number where text is expected throws, and no user is made up
  // from it.
  EXPECT_ANY_THROW(userFromSignInAnswer(Json{{"id", 7}}));
}

}  // namespace
}  // namespace tarvex
