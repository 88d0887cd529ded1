// SPDX-License-Identifier: MIT
// Two client terminals of one shop and its server: the shop's settings are
// shared, each device's own set-up stays on that device.
#include "repositories/settings/app_settings_stream_provider.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "repositories/settings/app_setting_repository_provider.h"
#include "repositories/support/remote_shop_fixture.h"

namespace tarvex {
namespace {

using testing::runUntil;
using testing::runUntilComplete;

std::optional<std::string> settingIn(const AsyncValue<SettingsMap>& settings, const std::string& key) {
  const SettingsMap* map = settings.valueOrNull();
  if (map == nullptr) return std::nullopt;
  const auto found = map->find(key);
  if (found == map->end()) return std::nullopt;
  return found->second;
}

class AppSettingsStreamTest : public testing::RemoteShopFixture {
 protected:
  void SetUp() override {
    RemoteShopFixture::SetUp();
    second = std::make_unique<testing::SyncClientTerminal>(folder.path() / "second");
    second->signInAndLoad(chosen(), "ana", "secret");
    second->container->read(syncModeProvider.notifier())->setClientMode();
  }
  void TearDown() override {
    listening.clear();
    second.reset();
    RemoteShopFixture::TearDown();
  }

  /// The settings map a device's screens see, listened to until the test ends.
  void listenOn(testing::SyncClientTerminal& device) {
    listening.push_back(device.container->listen(appSettingsStreamProvider, [](const AsyncValue<SettingsMap>&) {}));
  }
  static AsyncValue<SettingsMap> settingsOn(testing::SyncClientTerminal& device) {
    return device.container->read(appSettingsStreamProvider);
  }

  std::unique_ptr<testing::SyncClientTerminal> second;
  std::vector<Subscription> listening;
};

TEST_F(AppSettingsStreamTest, EachTerminalKeepsItsOwnSetUpAndSharesTheShopsSettings) {
  // The server device's own layout and theme, in its own table.
  exec("INSERT INTO app_settings (key, value) VALUES ('ticketConfig', 'server layout'), ('themeMode', 'dark')");
  listenOn(*terminal);
  listenOn(*second);
  runUntil([&] { return settingsOn(*terminal).hasValue() && settingsOn(*second).hasValue(); },
           std::chrono::seconds(5), "both maps");

  auto first = terminal->container->read(appSettingRepositoryProvider);
  runUntilComplete(first->set("ticketConfig", "first layout"));
  runUntilComplete(first->set("printerUrl", "ipp://caja-1/ticket"));
  runUntilComplete(first->set("fixedFund", "50,5"));
  runUntilComplete(first->set("businessName", "Café Sol"));
  rerunLiveQueries();

  // The shop's name reaches the other terminal; nothing of the first one's set-up does.
  runUntil([&] { return settingIn(settingsOn(*second), "businessName") == "Café Sol"; }, std::chrono::seconds(5),
           "the business name on the second terminal");
  runUntil([&] { return settingIn(settingsOn(*terminal), "businessName") == "Café Sol"; }, std::chrono::seconds(5),
           "the business name on the first terminal");
  for (const char* key : {"ticketConfig", "printerUrl", "fixedFund", "themeMode"})
    EXPECT_EQ(settingIn(settingsOn(*second), key), std::nullopt) << key;
  EXPECT_EQ(settingIn(settingsOn(*terminal), "ticketConfig"), "first layout");
  EXPECT_EQ(settingIn(settingsOn(*terminal), "fixedFund"), "50,5");
  EXPECT_EQ(settingIn(settingsOn(*terminal), "themeMode"), std::nullopt);  // the server's theme is its own

  // Stored in the first terminal's own table, never in the server's.
  EXPECT_EQ(terminal->text("SELECT value FROM app_settings WHERE key = 'ticketConfig'"), "first layout");
  EXPECT_EQ(second->text("SELECT COUNT(*) FROM app_settings WHERE key IN ('ticketConfig', 'printerUrl')"), "0");
  EXPECT_EQ(text("SELECT value FROM app_settings WHERE key = 'ticketConfig'"), "server layout");
  EXPECT_EQ(count("app_settings WHERE key IN ('printerUrl', 'fixedFund')"), 0);
  EXPECT_EQ(text("SELECT value FROM app_settings WHERE key = 'businessName'"), "Café Sol");

  // The second terminal's own layout changes nothing on the first.
  auto other = second->container->read(appSettingRepositoryProvider);
  runUntilComplete(other->set("ticketConfig", "second layout"));
  runUntil([&] { return settingIn(settingsOn(*second), "ticketConfig") == "second layout"; }, std::chrono::seconds(5),
           "the second terminal's layout");
  rerunLiveQueries();
  runUntil([&] { return terminal->settled() && second->settled(); }, std::chrono::seconds(5), "both settled");
  EXPECT_EQ(settingIn(settingsOn(*terminal), "ticketConfig"), "first layout");
  EXPECT_EQ(text("SELECT value FROM app_settings WHERE key = 'ticketConfig'"), "server layout");
}

}  // namespace
}  // namespace tarvex
