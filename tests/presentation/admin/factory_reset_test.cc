// SPDX-License-Identifier: MIT
// The factory reset over a real database file, real folders and the real
// preferences file: an administrator's retyped password first, then the
// device as on its first start; a client leaves the server's data alone.
#include "presentation/admin/factory_reset.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/platform/user_folders.h"
#include "data/daos/sync_logs_dao.h"
#include "data/daos/users_dao.h"
#include "data/providers/auth_provider.h"
#include "data/database/maintenance/data_wipe.h"
#include "data/database/maintenance/expense_category_defaults.h"
#include "data/demo/demo_generator.h"
#include "data/providers/database_providers.h"
#include "data/providers/delete_all_data.h"
#include "data/providers/preferences_provider.h"
#include "data/sqlite/exception.h"
#include "network/backup/backup_fixture.h"
#include "network/providers/sync_client_session.h"
#include "network/providers/sync_client_terminal.h"
#include "network/providers/sync_server.h"
#include "network/providers/sync_settings.h"
#include "network/server/support/shop_server_fixture.h"
#include "network/sync/sync_operation_mode.h"
#include "presentation/auth/auth.h"
#include "presentation/sync/sync_screens_fixture.h"
#include "support/database_rows.h"
#include "core/async/spawn.h"
#include "support/file_contents.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"

namespace tarvex {
namespace {

namespace fs = std::filesystem;
using testing::runUntilComplete;

// Checks the reset of a device to its first start: who may ask for it, what it empties, what it
// puts back, and what remains when a step fails. The tests press reset through this helper, which
// gives the refusal or failure message, or an empty string on success, and lets anything but an
// AppException through. They then compare rows, files, preferences, session and mode with the
// state before. Three fixtures cover a device with its own database, one that serves a connected
// terminal, and a client terminal.
std::string resetFailure(FactoryReset& reset, std::string password) {
  try {
    runUntilComplete(reset.run(std::move(password)));
    return "";
  } catch (const AppException& e) {
    return e.message();
  }
}

// Starts with a trace of everything a reset has to remove: users with payroll rows, files in two
// folders, a stored preference and a mode other than local. Each later check for something empty
// or gone relies on one of these having been there.
class FactoryResetTest : public ::testing::Test {
 protected:
  FactoryResetTest() {
    setDefaultLocaleName("es");
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        databaseProvider.overrideWithValue(database),
        preferencesStoreProvider.overrideWith([this](Ref) { return PreferencesStore::open(folder.path() / "prefs"); }),
        userFoldersProvider.overrideWithValue(UserFolders{
            .applicationSupport = support.string(), .documents = std::nullopt, .temporary = std::nullopt})});
    testing::seedBackupShop(*database);  // "u1" is the administrator Ana, password "secreta"
    // Payroll rows that refer to Ana, so that the wipe has to deal with rows depending on a user
    // as well as with the user.
    execOn("INSERT INTO employee_payroll_config (id, user_id, pay_period) VALUES ('pc1', 'u1', 'monthly')");
    execOn("INSERT INTO payroll_runs (id, user_id, period_start, period_end, status) VALUES "
           "('pr1', 'u1', 1700000000, 1702000000, 'paid')");
    testing::writeFile(support / "avatars" / "u1.png", "x");
    testing::writeFile(support / "image_cache" / "product_p1", "x");
    // The store is opened asynchronously, so the first result is awaited before writing to it.
    auto store = runUntilComplete(firstResult(*container, preferencesStoreProvider));
    // Gives the preferences file a key, so that finding it empty after the reset means something.
    // The provider in memory is switched separately on the next line.
    runUntilComplete(store->setString("syncMode", "server"));
    container->read(syncModeProvider.notifier())->setServerMode();
  }
  ~FactoryResetTest() override {
    // The container is released before the database it uses is closed.
    container.reset();
    runUntilComplete(database->close());
  }
  void execOn(const std::string& sql) { testing::execOn(*database, sql); }
  // Takes a table name, not a whole query as the demo fixture's count does.
  std::int64_t count(const std::string& table) {
    return std::get<std::int64_t>(testing::selectOn(*database, "SELECT COUNT(*) FROM " + table).front().at(0));
  }
  std::shared_ptr<Auth> auth() { return container->read(signInProvider.notifier()); }
  std::shared_ptr<FactoryReset> reset() { return container->read(factoryResetProvider.notifier()); }

  // The folder comes first because the two members after it build their paths from it, and because
  // it has to outlive the open database file.
  testing::TemporaryFolder folder;
  fs::path support = folder.path() / "support";
  std::shared_ptr<AppDatabase> database = testing::openBackupDatabase(folder.path() / "shop.sqlite");
  std::unique_ptr<ProviderContainer> container;
};

TEST_F(FactoryResetTest, AResetOutlivedByItsContainerEndsCancelledWithoutTouchingIt) {
  runUntilComplete(auth()->login("Ana", "secreta"));
  testing::RunningTask<void> running(reset()->run("secreta"));
  // The reset has to be waiting at this point, or destroying the container would not interrupt it.
  ASSERT_FALSE(running.done());
  container.reset();  // the application closes while the reset waits on the database worker
  // The resumed reset must end with this failure and not use the container, which no longer
  // exists.
  EXPECT_EQ(running.failure(), "operation cancelled");
}

TEST_F(FactoryResetTest, NobodyButAnAdministratorWhoRetypesTheirPasswordResetsAnything) {
  const auto l10n = currentL10n();
  EXPECT_EQ(resetFailure(*reset(), "secreta"), l10n->settingsAdminOnlyAction());
  runUntilComplete(auth()->login("Beto", "clave"));
  ASSERT_TRUE(auth()->state().signedIn());
  // Beto types Ana's correct password and is still refused: what counts is the role of the person
  // signed in, not whose password it is.
  EXPECT_EQ(resetFailure(*reset(), "secreta"), l10n->settingsAdminOnlyAction());
  runUntilComplete(auth()->logout());
  runUntilComplete(auth()->login("Ana", "secreta"));
  // One letter short of the real password, so a comparison that accepts a matching beginning would
  // be caught.
  EXPECT_EQ(resetFailure(*reset(), "secret"), l10n->sContrasenaIncorrecta());

  EXPECT_TRUE(auth()->state().signedIn());
  // A refusal is not a failed reset: it reaches the caller as an exception, while the phase stays
  // at done and not at failed.
  EXPECT_EQ(reset()->state().phase, FactoryResetState::Phase::done);
  EXPECT_EQ(container->read(syncModeProvider), SyncOperationMode::server);
  EXPECT_EQ(count("users"), 2);
  EXPECT_TRUE(fs::exists(support / "avatars" / "u1.png"));
}

TEST_F(FactoryResetTest, TheDeviceIsLeftAsOnItsFirstStart) {
  runUntilComplete(auth()->login("Ana", "secreta"));
  std::vector<FactoryResetState::Phase> phases;
  // Records each phase as it is reported. The list expected below begins with running, so the
  // phase that held before the press must not appear in it.
  auto watching = container->listen(factoryResetProvider,
                                    [&](const FactoryResetState& state) { phases.push_back(state.phase); });

  EXPECT_EQ(resetFailure(*reset(), "secreta"), "");

  EXPECT_EQ(phases, (std::vector{FactoryResetState::Phase::running, FactoryResetState::Phase::done}));
  EXPECT_FALSE(auth()->state().user.has_value());
  EXPECT_EQ(container->read(syncModeProvider), SyncOperationMode::local);
  for (const char* table : {"users", "permissions", "payroll_runs", "employee_payroll_config", "sales", "products",
                            "working_turns", "working_turn_inventory_snapshots", "app_settings"}) {
    EXPECT_EQ(count(table), 0) << table;
  }
  // Only the reset's own entry, written after the wipe (not even the sign-out before it).
  EXPECT_EQ(count("audit_logs"), 1);
  // The entry holds the name as text, so it can still tell who did the reset after the users table
  // has been emptied.
  EXPECT_EQ(std::get<std::string>(testing::selectOn(*database, "SELECT details || '/' || user_name FROM audit_logs")
                                      .front()
                                      .at(0)),
            "Factory reset/Ana");
  // The categories are wiped and then seeded again with the 16 defaults, so this table is not in
  // the list of empty ones above.
  EXPECT_EQ(count("expense_categories"), 16);
  EXPECT_GT(count("payment_methods"), 0);
  EXPECT_FALSE(fs::exists(support / "avatars"));
  EXPECT_FALSE(fs::exists(support / "image_cache"));
  // Reads the file on disk and not the store in memory. The syncMode key written by the fixture
  // has to be gone, leaving a valid but empty JSON object; a missing file would make the parse
  // throw.
  std::ifstream preferences(folder.path() / "prefs" / PreferencesStore::kFileName);
  EXPECT_EQ(nlohmann::json::parse(preferences), nlohmann::json::object());
}

// Every row of every table as text, the schema included: what a byte
// comparison of the file would show, without SQLite's free pages.
std::vector<std::string> fullDump(AppDatabase& database) {
  std::vector<std::string> dump;
  // Sorting by name gives a fixed order, so two dumps can be compared line by line.
  for (const auto& table : testing::selectOn(database, "SELECT name, sql FROM sqlite_master ORDER BY name")) {
    const std::string name = std::get<std::string>(table.at(0));
    // The schema line is written for every object, triggers and indexes included. SQLite keeps
    // NULL as the sql of the indexes it creates itself, hence the check for text before reading
    // it.
    dump.push_back("schema " + name + ": " +
                   (std::holds_alternative<std::string>(table.at(1)) ? std::get<std::string>(table.at(1)) : ""));
    // Only tables have rows to dump; the other kinds end with their schema line.
    if (std::get<std::string>(testing::selectOn(database, "SELECT type FROM sqlite_master WHERE name = '" + name + "'")
                                  .front()
                                  .at(0)) != "table")
      continue;
    for (const std::string& row : testing::tableRowsText(database, name, "*")) dump.push_back(name + ": " + row);
  }
  return dump;
}

TEST_F(FactoryResetTest, AfterAResetTheDatabaseHoldsWhatANewOneHoldsAndTheReceiptsItKept) {
  // A shop that fills nearly every table: the demo café on top of the fixture's users.
  runUntilComplete(generateDemoShop(*database, DemoRunOptions{.now = DateTime::now(), .seed = 7, .password = "demo-pass-1", .photos = {}, .avatarFolder = std::nullopt},
                                    /*restartChangeLog=*/false));
  // A receipt the reset has to keep. The generator does not matter here: this row is checked by
  // its own id below.
  execOn("INSERT INTO protected_mutation_receipts (id, command_id, request_fingerprint) VALUES ('r1', 'cmd-1', 'f')");
  runUntilComplete(auth()->login("Ana", "secreta"));
  // Guards the checks after the reset: a table that was empty all along would prove nothing about
  // the wipe.
  for (const char* table : {"sales", "sale_items", "sale_returns", "comandas", "cart_instances", "purchases",
                            "stock_movements", "mermas", "expenses", "fixed_expenses", "product_ingredients",
                            "working_turns", "customers", "suppliers", "taxes", "exchange_rates", "currencies"}) {
    ASSERT_GT(count(table), 0) << table << " is empty before the reset";
  }

  EXPECT_EQ(resetFailure(*reset(), "secreta"), "");

  // What stays, row by row.
  std::vector<std::string> categories;
  // The expected rows come from the same list of defaults and are written in the text form of
  // tableRowsText, one column per row.
  for (const ExpenseCategoryDefault& row : expenseCategoryDefaults())
    categories.push_back("name='" + std::string(row.name) + "'; ");
  // The rows are compared in text order, not in table order. The payment methods below show it:
  // "Cuenta casa" stands first although its sort_order is 3.
  std::sort(categories.begin(), categories.end());
  // One entry for each table that still has rows after the reset, with just the columns that are
  // the same on every run; ids and times are left out.
  const struct {
    const char* table;
    const char* columns;
    std::vector<std::string> rows;
  } kept[] = {
      {"expense_categories", "name", categories},
      {"payment_methods", "label, sort_order",
       {"label='Cuenta casa'; sort_order=3; ", "label='Efectivo'; sort_order=0; ", "label='Tarjeta'; sort_order=1; ",
        "label='Transferencia'; sort_order=2; "}},
      {"audit_logs", "action, entity_type, details, user_name",
       {"action='delete'; entity_type='database'; details='Factory reset'; user_name='Ana'; "}},
      {"protected_mutation_receipts", "command_id", {"command_id='cmd-1'; "}},
  };
  for (const auto& [table, columns, rows] : kept) {
    EXPECT_EQ(testing::tableRowsText(*database, table, columns), rows) << table;
  }
  // Everything else the wipe knows is empty, the users and their payroll included.
  for (const std::string_view table : wipedTables(false)) {
    const std::string name(table);
    // These three are wiped too, but the seed or the reset's own audit entry fills them again.
    // Their exact content was compared above.
    if (name == "expense_categories" || name == "payment_methods" || name == "audit_logs") continue;
    EXPECT_EQ(count(name), 0) << name;
  }
  EXPECT_EQ(count("working_turn_inventory_snapshots"), 0);
  EXPECT_FALSE(fs::exists(support / "avatars"));
  EXPECT_FALSE(fs::exists(support / "image_cache"));
  std::ifstream preferences(folder.path() / "prefs" / PreferencesStore::kFileName);
  EXPECT_EQ(nlohmann::json::parse(preferences), nlohmann::json::object());
}

TEST_F(FactoryResetTest, ASeedThatFailsAfterTheWipeLeavesEveryRowAsItWas) {
  // The wipe goes through every table; the default categories' seed then fails.
  execOn("CREATE TRIGGER refuse_categories BEFORE INSERT ON expense_categories BEGIN SELECT RAISE(ABORT, 'full'); END");
  // Taken after the trigger was created, so the trigger's schema line is in both dumps.
  const std::vector<std::string> before = fullDump(*database);
  // Keeps the comparison from passing on a dump that is nearly empty.
  ASSERT_GT(before.size(), 50u);

  // Calls the wipe directly, without the password check and sign-out of the full reset, so the
  // SQLite error arrives unchanged.
  EXPECT_THROW(runUntilComplete(deleteAllData(*container)), sqlite::Exception);
  // RAISE(ABORT) undoes only the failing insert. The rows deleted before it can be back only if
  // wipe and seed share one transaction that was rolled back as a whole.
  EXPECT_EQ(fullDump(*database), before);
  // Files can't be rolled back, so they may be removed only once the database part has succeeded.
  EXPECT_TRUE(fs::exists(support / "avatars" / "u1.png"));
}

TEST_F(FactoryResetTest, ASecondPressWhileOneRunsDoesNothing) {
  runUntilComplete(auth()->login("Ana", "secreta"));
  bool done = false;
  // The coroutine gets its state as parameters because the closure itself is destroyed at the end
  // of this statement. finished refers to a local, which the wait further down keeps alive long
  // enough.
  spawn([](std::shared_ptr<FactoryReset> running, bool& finished) -> Task<void> {
    co_await running->run("secreta");
    finished = true;
  }(reset(), done));
  ASSERT_TRUE(reset()->state().isRunning());
  runUntilComplete(reset()->run("secreta"));  // returns at once, changing nothing
  // Waiting for the second press turns the main loop, and the first reset may finish during that
  // time. Either state is therefore right.
  EXPECT_TRUE(reset()->state().isRunning() || done);
  testing::runUntil([&] { return done; }, std::chrono::seconds(30), "the first reset");
  EXPECT_EQ(count("users"), 0);
  // A second reset would have wiped this entry and written its own, so the phase checks above
  // matter as much as this count.
  EXPECT_EQ(count("audit_logs"), 1);
}

TEST_F(FactoryResetTest, AFailedWipeDeletesNothingButLeavesTheDeviceSignedOut) {
  runUntilComplete(auth()->login("Ana", "secreta"));
  // The trigger fires for each deleted row, so the wipe fails as soon as it reaches a tax.
  execOn("CREATE TRIGGER keep_taxes BEFORE DELETE ON taxes BEGIN SELECT RAISE(ABORT, 'kept'); END");
  const std::int64_t sales = count("sales");

  EXPECT_NE(resetFailure(*reset(), "secreta"), "");

  // Unlike a refused password, a reset that breaks off midway ends in the failed phase and keeps
  // its error in the state.
  EXPECT_EQ(reset()->state().phase, FactoryResetState::Phase::failed);
  ASSERT_TRUE(reset()->state().error.has_value());
  EXPECT_EQ(count("sales"), sales);
  EXPECT_EQ(count("users"), 2);
  EXPECT_TRUE(fs::exists(support / "avatars" / "u1.png"));
  // Sign-out and the return to local mode come before the wipe and are not undone when it fails.
  // The data is complete, but the user has to sign in again and choose the mode again.
  EXPECT_FALSE(auth()->state().user.has_value());
  EXPECT_EQ(container->read(syncModeProvider), SyncOperationMode::local);
}

// This device serves the shop: a real server on a free port and a real
// terminal on a database file of its own.
class FactoryResetWhileServingTest : public ::testing::Test, public testing::SyncScreensFixture {
 protected:
  // The administrator is stored with a password and then set as the signed-in user under the same
  // id. The reset checks the retyped password, which the view model given here does not carry.
  FactoryResetWhileServingTest() {
    runUntilComplete(server.database->usersDao().createUser(
        UsersCompanion{.id = "admin", .name = "admin", .password = std::string("secret"), .role = UserRole::admin}, {}));
    server.container->read(syncModeProvider.notifier())->setServerMode();
    server.container->read(authProvider.notifier())->setSignedInUser(
        UserViewModel{.id = "admin", .name = "admin", .role = UserRole::admin});
    startServer();
  }
  // Counts terminals as the server sees them, which may lag behind the client's own connect and
  // disconnect.
  std::size_t terminals() { return server.container->read(syncServerProvider.notifier())->currentClients().size(); }
  std::int64_t serverCount(const std::string& sql) {
    return std::get<std::int64_t>(testing::selectOn(*server.database, sql).front().at(0));
  }
  std::shared_ptr<FactoryReset> reset() { return server.container->read(factoryResetProvider.notifier()); }
};

TEST_F(FactoryResetWhileServingTest, RefusedWhileATerminalIsConnectedThenRunsAndRestartsTheChangeLog) {
  // The number of this entry stands for the cursor of a terminal that has seen the whole log; the
  // checks at the end are measured against it.
  const std::int64_t lastSeq = runUntilComplete(server.database->syncLogsDao().append(
      "update", std::string("x"), "products", "update", "{}"));
  client.container->read(syncModeProvider.notifier())->setClientMode();
  auto session = client.container->read(syncClientProvider.notifier());
  runUntilComplete(session->connect({"ws://127.0.0.1:" + std::to_string(port) + "/ws", "Caja", serverFingerprint()}));
  // The refusal depends on the server's count, so the reset may be pressed only once the terminal
  // is in it.
  testing::runUntil([&] { return terminals() == 1; }, testing::kDefaultTimeout, "the terminal was not counted");

  EXPECT_EQ(resetFailure(*reset(), "secret"), currentL10n()->settingsDemoTerminalsConnected());
  EXPECT_FALSE(reset()->state().isRunning());
  EXPECT_EQ(serverCount("SELECT COUNT(*) FROM users"), 1) << "nothing was wiped";
  EXPECT_EQ(serverCount("SELECT COUNT(*) FROM sync_logs"), 1);
  // The check for terminals has to come before the sign-out, or a refused reset would still throw
  // the administrator out.
  EXPECT_TRUE(server.container->read(authProvider).has_value()) << "nobody was signed out";
  EXPECT_EQ(terminals(), 1u) << "the server still serves";

  runUntilComplete(session->disconnect());
  // Pressing again before the server has dropped the terminal would only repeat the refusal.
  testing::runUntil([&] { return terminals() == 0; }, testing::kDefaultTimeout, "the terminal did not leave");
  EXPECT_EQ(resetFailure(*reset(), "secret"), "");

  EXPECT_EQ(serverCount("SELECT COUNT(*) FROM users"), 0);
  EXPECT_EQ(server.mode(), SyncOperationMode::local);
  // The log restarted past a gap: a terminal that connects later with its old
  // cursor finds it behind the first entry and takes a full snapshot.
  EXPECT_EQ(serverCount("SELECT COUNT(*) FROM sync_logs"), 0);
  // The empty log keeps its counter, moved one past the last entry. With lastSeq 1 the counter is
  // 2, a number that no entry carries.
  EXPECT_EQ(serverCount("SELECT seq FROM sqlite_sequence WHERE name = 'sync_logs'"), lastSeq + 1);
  const std::int64_t next = runUntilComplete(server.database->syncLogsDao().append(
      "update", std::string("y"), "products", "update", "{}"));
  // Continuing that example, the next entry gets 3. Had it got 2, a terminal with cursor 1 would
  // take it for the direct successor and keep its old rows.
  EXPECT_GT(next, lastSeq + 1) << "the next entry is not the one after the old cursor";
}

// A client terminal signed in through the real server of a small shop.
class ClientFactoryResetTest : public testing::ShopServerFixture {
 protected:
  // The shop has to be running before the terminal connects, since the port and the certificate
  // fingerprint are read from the live server.
  void SetUp() override {
    startShop();
    terminal = std::make_unique<testing::SyncClientTerminal>(folder.path() / "client");
    runUntilComplete(terminal->holder()->connect(
        {"ws://127.0.0.1:" + std::to_string(server->port()) + "/ws", "Caja", server->certificateFingerprint()}));
    terminal->container->read(syncModeProvider.notifier())->setClientMode();
  }
  void TearDown() override {
    // The terminal goes first, while the server it is connected to still exists.
    terminal.reset();
    ShopServerFixture::TearDown();
  }
  std::unique_ptr<testing::SyncClientTerminal> terminal;
};

TEST_F(ClientFactoryResetTest, WipesTheTerminalAloneAndReturnsItToLocalMode) {
  auto auth = terminal->container->read(signInProvider.notifier());
  runUntilComplete(auth->login("ana", "secret"));
  ASSERT_TRUE(auth->state().signedIn());
  // The product has to be on the terminal before the reset; otherwise finding none afterwards
  // would prove nothing.
  ASSERT_EQ(terminal->text("SELECT COUNT(*) FROM products WHERE id = 'p1'"), "1");
  // count() reads the shop's database and terminal->text() the terminal's, so the two sides can be
  // compared separately.
  const std::int64_t serverProducts = count("products");
  const std::int64_t serverUsers = count("users");

  auto reset = terminal->container->read(factoryResetProvider.notifier());
  EXPECT_EQ(resetFailure(*reset, "secret"), "");

  EXPECT_EQ(terminal->container->read(syncModeProvider), SyncOperationMode::local);
  EXPECT_EQ(terminal->text("SELECT COUNT(*) FROM products"), "0");
  // The terminal's deletions must stay on the terminal; a drop here would mean they had reached
  // the server.
  EXPECT_EQ(count("products"), serverProducts);
  EXPECT_EQ(count("users"), serverUsers);
  // The terminal has its own preferences file below "client", and that is the one the reset has to
  // empty.
  std::ifstream preferences(folder.path() / "client" / "prefs" / PreferencesStore::kFileName);
  EXPECT_EQ(nlohmann::json::parse(preferences), nlohmann::json::object());
}

}  // namespace
}  // namespace tarvex
