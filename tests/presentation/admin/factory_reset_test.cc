// SPDX-License-Identifier: MIT
// The factory reset over a real database file, real folders and the real
// preferences file: an administrator's retyped password first, then the
// device as on its first start; a client leaves the server's data alone.
#include "presentation/admin/factory_reset.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/platform/user_folders.h"
#include "data/daos/users_dao.h"
#include "data/providers/database_providers.h"
#include "data/providers/preferences_provider.h"
#include "network/backup/backup_fixture.h"
#include "network/providers/sync_client_terminal.h"
#include "network/providers/sync_settings.h"
#include "network/server/support/shop_server_fixture.h"
#include "network/sync/sync_operation_mode.h"
#include "presentation/auth/auth.h"
#include "support/database_rows.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"

namespace tarvex {
namespace {

namespace fs = std::filesystem;
using testing::runUntilComplete;

std::string resetFailure(FactoryReset& reset, std::string password) {
  try {
    runUntilComplete(reset.run(std::move(password)));
    return "";
  } catch (const AppException& e) {
    return e.message();
  }
}

void writeFile(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "x";
}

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
    execOn("INSERT INTO employee_payroll_config (id, user_id, pay_period) VALUES ('pc1', 'u1', 'monthly')");
    execOn("INSERT INTO payroll_runs (id, user_id, period_start, period_end, status) VALUES "
           "('pr1', 'u1', 1700000000, 1702000000, 'paid')");
    writeFile(support / "avatars" / "u1.png");
    writeFile(support / "image_cache" / "product_p1");
    auto store = runUntilComplete(firstResult(*container, preferencesStoreProvider));
    runUntilComplete(store->setString("syncMode", "server"));
    container->read(syncModeProvider.notifier())->setServerMode();
  }
  ~FactoryResetTest() override {
    container.reset();
    runUntilComplete(database->close());
  }
  void execOn(const std::string& sql) { testing::execOn(*database, sql); }
  std::int64_t count(const std::string& table) {
    return std::get<std::int64_t>(testing::selectOn(*database, "SELECT COUNT(*) FROM " + table).front().at(0));
  }
  std::shared_ptr<Auth> auth() { return container->read(signInProvider.notifier()); }
  std::shared_ptr<FactoryReset> reset() { return container->read(factoryResetProvider.notifier()); }

  testing::TemporaryFolder folder;
  fs::path support = folder.path() / "support";
  std::shared_ptr<AppDatabase> database = testing::openBackupDatabase(folder.path() / "shop.sqlite");
  std::unique_ptr<ProviderContainer> container;
};

TEST_F(FactoryResetTest, NobodyButAnAdministratorWhoRetypesTheirPasswordResetsAnything) {
  const auto l10n = currentL10n();
  EXPECT_EQ(resetFailure(*reset(), "secreta"), l10n->settingsAdminOnlyAction());
  runUntilComplete(auth()->login("Beto", "clave"));
  ASSERT_TRUE(auth()->state().signedIn());
  EXPECT_EQ(resetFailure(*reset(), "secreta"), l10n->settingsAdminOnlyAction());
  runUntilComplete(auth()->logout());
  runUntilComplete(auth()->login("Ana", "secreta"));
  EXPECT_EQ(resetFailure(*reset(), "secret"), l10n->sContrasenaIncorrecta());

  EXPECT_TRUE(auth()->state().signedIn());
  EXPECT_EQ(reset()->state().phase, FactoryResetState::Phase::done);
  EXPECT_EQ(container->read(syncModeProvider), SyncOperationMode::server);
  EXPECT_EQ(count("users"), 2);
  EXPECT_TRUE(fs::exists(support / "avatars" / "u1.png"));
}

TEST_F(FactoryResetTest, TheDeviceIsLeftAsOnItsFirstStart) {
  runUntilComplete(auth()->login("Ana", "secreta"));
  std::vector<FactoryResetState::Phase> phases;
  auto watching = container->listen(factoryResetProvider,
                                    [&](const FactoryResetState& state) { phases.push_back(state.phase); });

  EXPECT_EQ(resetFailure(*reset(), "secreta"), "");

  EXPECT_EQ(phases, (std::vector{FactoryResetState::Phase::running, FactoryResetState::Phase::done}));
  EXPECT_FALSE(auth()->state().user.has_value());
  EXPECT_EQ(container->read(syncModeProvider), SyncOperationMode::local);
  for (const char* table : {"users", "permissions", "payroll_runs", "employee_payroll_config", "sales", "products",
                            "working_turns", "working_turn_inventory_snapshots", "audit_logs", "app_settings"}) {
    EXPECT_EQ(count(table), 0) << table;
  }
  EXPECT_EQ(count("expense_categories"), 16);
  EXPECT_GT(count("payment_methods"), 0);
  EXPECT_FALSE(fs::exists(support / "avatars"));
  EXPECT_FALSE(fs::exists(support / "image_cache"));
  std::ifstream preferences(folder.path() / "prefs" / PreferencesStore::kFileName);
  EXPECT_EQ(nlohmann::json::parse(preferences), nlohmann::json::object());
}

TEST_F(FactoryResetTest, AFailedWipeDeletesNothingButLeavesTheDeviceSignedOut) {
  runUntilComplete(auth()->login("Ana", "secreta"));
  execOn("CREATE TRIGGER keep_taxes BEFORE DELETE ON taxes BEGIN SELECT RAISE(ABORT, 'kept'); END");
  const std::int64_t sales = count("sales");

  EXPECT_NE(resetFailure(*reset(), "secreta"), "");

  EXPECT_EQ(reset()->state().phase, FactoryResetState::Phase::failed);
  ASSERT_TRUE(reset()->state().error.has_value());
  EXPECT_EQ(count("sales"), sales);
  EXPECT_EQ(count("users"), 2);
  EXPECT_TRUE(fs::exists(support / "avatars" / "u1.png"));
  EXPECT_FALSE(auth()->state().user.has_value());
  EXPECT_EQ(container->read(syncModeProvider), SyncOperationMode::local);
}

// A client terminal signed in through the real server of a small shop.
class ClientFactoryResetTest : public testing::ShopServerFixture {
 protected:
  void SetUp() override {
    startShop();
    terminal = std::make_unique<testing::SyncClientTerminal>(folder.path() / "client");
    runUntilComplete(terminal->holder()->connect(
        {"ws://127.0.0.1:" + std::to_string(server->port()) + "/ws", "Caja", server->certificateFingerprint()}));
    terminal->container->read(syncModeProvider.notifier())->setClientMode();
  }
  void TearDown() override {
    terminal.reset();
    ShopServerFixture::TearDown();
  }
  std::unique_ptr<testing::SyncClientTerminal> terminal;
};

TEST_F(ClientFactoryResetTest, WipesTheTerminalAloneAndReturnsItToLocalMode) {
  auto auth = terminal->container->read(signInProvider.notifier());
  runUntilComplete(auth->login("ana", "secret"));
  ASSERT_TRUE(auth->state().signedIn());
  ASSERT_EQ(terminal->text("SELECT COUNT(*) FROM products WHERE id = 'p1'"), "1");
  const std::int64_t serverProducts = count("products");
  const std::int64_t serverUsers = count("users");

  auto reset = terminal->container->read(factoryResetProvider.notifier());
  EXPECT_EQ(resetFailure(*reset, "secret"), "");

  EXPECT_EQ(terminal->container->read(syncModeProvider), SyncOperationMode::local);
  EXPECT_EQ(terminal->text("SELECT COUNT(*) FROM products"), "0");
  EXPECT_EQ(count("products"), serverProducts);
  EXPECT_EQ(count("users"), serverUsers);
  std::ifstream preferences(folder.path() / "client" / "prefs" / PreferencesStore::kFileName);
  EXPECT_EQ(nlohmann::json::parse(preferences), nlohmann::json::object());
}

}  // namespace
}  // namespace tarvex
