// SPDX-License-Identifier: MIT
// The settings of a client terminal: the shop's are the server's (written by
// command, read by live query), the keys of the device's own set-up stay on
// the device.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "repositories/settings/app_setting_repository_provider.h"
#include "repositories/settings/remote_app_setting_repository.h"
#include "repositories/support/remote_shop_fixture.h"

namespace tarvex {
namespace {

using testing::runUntil;
using testing::runUntilComplete;

// Runs a client terminal's settings repository against the fixture's server and checks on which
// side each write lands. text() and count() look into the server's table, while terminal->text()
// looks into the terminal's own. A shop setting is in the server's table once set completes, but
// watchers see it only after rerunLiveQueries and a wait; a device key shows up in the same map
// without that step. valueIn turns a missing key into nullopt, so presence and value can be
// checked in one comparison.
std::optional<std::string> valueIn(const SettingsMap& settings, const std::string& key) {
  const auto found = settings.find(key);
  if (found == settings.end()) return std::nullopt;
  return found->second;
}

class RemoteAppSettingRepositoryTest : public testing::RemoteShopFixture {
 protected:
  std::shared_ptr<AppSettingRepository> settings() { return repository(appSettingRepositoryProvider); }
};

TEST_F(RemoteAppSettingRepositoryTest, ASettingWrittenByCommandIsReadByTheLiveQuery) {
  auto repo = settings();
  // Makes sure the provider gave the client's kind of repository; otherwise the checks below would
  // not exercise the command path.
  ASSERT_NE(std::dynamic_pointer_cast<RemoteAppSettingRepository>(repo), nullptr);
  auto maps = record(repo->watchAll());
  // Waits for the first map, which shows that the name is not there yet and that the later change
  // comes from the write.
  EXPECT_EQ(valueIn(awaitValue(maps), "businessName"), std::nullopt);

  runUntilComplete(repo->set("businessName", "Café Sol"));
  EXPECT_EQ(text("SELECT value FROM app_settings WHERE key = 'businessName'"), "Café Sol");
  rerunLiveQueries();
  // The new map arrives asynchronously, so the test polls the latest one instead of reading it
  // once.
  runUntil([&] { return valueIn(maps->back(), "businessName") == "Café Sol"; }, std::chrono::seconds(5),
           "the setting in the live query");
  EXPECT_EQ(runUntilComplete(repo->get("businessName")), "Café Sol");
  EXPECT_EQ(runUntilComplete(repo->get("missing")), std::nullopt);

  runUntilComplete(repo->remove("businessName"));
  EXPECT_EQ(count("app_settings WHERE key = 'businessName'"), 0);
  rerunLiveQueries();
  runUntil([&] { return !valueIn(maps->back(), "businessName"); }, std::chrono::seconds(5), "the removal");
  runUntilComplete(repo->remove("missing"));  // no row: no error
}

TEST_F(RemoteAppSettingRepositoryTest, TheDevicesOwnKeysStayOnTheDevice) {
  auto repo = settings();
  auto maps = record(repo->watchAll());
  awaitValue(maps);
  // The server may or may not have a locale row; '-' stands for none, so the comparison after the
  // write holds in both cases.
  const std::string serverLocale = text("SELECT IFNULL((SELECT value FROM app_settings WHERE key = 'locale'), '-')");

  runUntilComplete(repo->set("locale", "en"));
  runUntilComplete(repo->set("printerUrl", "ipp://caja-2/impresora"));
  EXPECT_EQ(terminal->text("SELECT value FROM app_settings WHERE key = 'locale'"), "en");
  EXPECT_EQ(text("SELECT IFNULL((SELECT value FROM app_settings WHERE key = 'locale'), '-')"), serverLocale);
  EXPECT_EQ(count("app_settings WHERE key = 'printerUrl'"), 0);
  // No rerunLiveQueries here: the map must follow the device's own table by itself. The locale was
  // written before printerUrl, so a map that has the second key must have the first as well.
  runUntil([&] { return valueIn(maps->back(), "printerUrl").has_value(); }, std::chrono::seconds(5),
           "the device's own key in the map");
  EXPECT_EQ(valueIn(maps->back(), "locale"), "en");
  EXPECT_EQ(runUntilComplete(repo->get("locale")), "en");

  runUntilComplete(repo->remove("printerUrl"));
  EXPECT_EQ(runUntilComplete(repo->get("printerUrl")), std::nullopt);
}

TEST_F(RemoteAppSettingRepositoryTest, AWriteThatCannotReachTheServerRaises) {
  // Cut before any write, so both commands below fail on the missing connection.
  terminal->breakConnection();
  auto repo = settings();
  // The caller must learn of the failure through an exception; the count below confirms that the
  // server got no row.
  EXPECT_THROW(runUntilComplete(repo->set("businessName", "Café Luna")), std::runtime_error);
  EXPECT_THROW(runUntilComplete(repo->remove("businessName")), std::runtime_error);
  EXPECT_EQ(count("app_settings WHERE key = 'businessName'"), 0);
  // The device's own keys need no server.
  runUntilComplete(repo->set("themeMode", "dark"));
  EXPECT_EQ(terminal->text("SELECT value FROM app_settings WHERE key = 'themeMode'"), "dark");
}

}  // namespace
}  // namespace tarvex
