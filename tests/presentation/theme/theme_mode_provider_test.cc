// SPDX-License-Identifier: MIT
#include "presentation/theme/theme_mode_provider.h"

#include <gtest/gtest.h>

#include "core/providers/provider_container.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "network/sync/sync_operation_mode.h"
#include "repositories/settings/app_setting_repository_provider.h"
#include "repositories/settings/app_settings_stream_provider.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"

namespace tarvex::testing {
namespace {

// Gives each test its own database file and a container whose database provider is overridden with
// it. The tests write through settings() and watch themeModeProvider through listenToModes(), both
// from that one container, so a write reaches the listener by way of the database.
class ThemeModeProviderTest : public ::testing::Test {
 protected:
  ThemeModeProviderTest()
      : database(std::make_shared<AppDatabase>(
            AppDatabase::Options{(folder.path() / "theme.sqlite").string(), nullptr, false})),
        container(std::make_unique<ProviderContainer>(
            std::vector<Override>{databaseProvider.overrideWithValue(database)})) {}
  ~ThemeModeProviderTest() override {
    // The order matters: the listener goes first, then the container that uses the database, and
    // only then is the database closed. The folder with the file is removed last, when the members
    // are destroyed.
    subscription.cancel();
    container.reset();
    runUntilComplete(database->close());
  }

  std::shared_ptr<AppSettingRepository> settings() { return container->read(appSettingRepositoryProvider); }

  /// The modes a listener of the provider has seen, the first one included.
  std::shared_ptr<std::vector<ThemeMode>> listenToModes() {
    // The vector is shared with the callback because the subscription is a member and outlives the
    // test body that holds the returned pointer.
    auto modes = std::make_shared<std::vector<ThemeMode>>();
    // Firing at once puts the current mode in the list, so back() has a value before any setting
    // changes. The subscription is stored because the destructor has to cancel it.
    subscription = container->listen(
        themeModeProvider, [modes](ThemeMode mode) { modes->push_back(mode); }, {}, /*fireImmediately=*/true);
    return modes;
  }

  // Members are built in the order declared here: the database needs the folder's path, and the
  // container needs the database.
  TemporaryFolder folder;
  std::shared_ptr<AppDatabase> database;
  std::unique_ptr<ProviderContainer> container;
  Subscription subscription;
};

TEST_F(ThemeModeProviderTest, TheStoredValueNamesTheModeAndAnythingElseIsSystem) {
  auto modes = listenToModes();
  // Each stored value gives another mode than the one before it, so each
  // change is seen arriving.
  struct Case {
    std::optional<std::string> stored;
    ThemeMode mode;
  };
  // Only the exact words "dark" and "light" select their mode. "Dark" with a capital, an empty
  // text and a missing value all give system.
  for (const Case& c : std::vector<Case>{{"dark", ThemeMode::dark},
                                         {std::nullopt, ThemeMode::system},
                                         {"light", ThemeMode::light},
                                         {"system", ThemeMode::system},
                                         {"dark", ThemeMode::dark},
                                         {"Dark", ThemeMode::system},
                                         {"light", ThemeMode::light},
                                         {"", ThemeMode::system},
                                         {"dark", ThemeMode::dark},
                                         {"sepia", ThemeMode::system}}) {
    if (c.stored) {
      runUntilComplete(settings()->set("themeMode", *c.stored));
    } else {
      runUntilComplete(settings()->remove("themeMode"));
    }
    // A finished write does not mean the listener has been told, so the loop runs until the mode
    // arrives or the timeout passes.
    runUntil([&] { return modes->back() == c.mode; }, kDefaultTimeout, "the mode of " + c.stored.value_or("no value"));
  }
}

TEST_F(ThemeModeProviderTest, AListenerSeesEveryChangeOfTheSetting) {
  auto modes = listenToModes();
  ASSERT_FALSE(modes->empty());
  // The main loop has not run since the listener was added, so this is the mode given before any
  // setting is read.
  EXPECT_EQ(modes->back(), ThemeMode::system);  // while the settings load
  runUntilComplete(settings()->set("themeMode", "dark"));
  runUntil([&] { return modes->back() == ThemeMode::dark; }, kDefaultTimeout, "dark");
  runUntilComplete(settings()->remove("themeMode"));
  runUntil([&] { return modes->back() == ThemeMode::system; }, kDefaultTimeout, "system again");
}

TEST_F(ThemeModeProviderTest, WithoutSettingsToReadTheModeIsSystem) {
  // Dark is stored and seen first, so the system mode awaited later can come only from the switch
  // to client mode and not from the starting value.
  runUntilComplete(settings()->set("themeMode", "dark"));
  auto modes = listenToModes();
  runUntil([&] { return modes->back() == ThemeMode::dark; }, kDefaultTimeout, "dark");
  // A client that has no server to ask: no settings, so the system's theme.
  container->read(syncModeProvider.notifier())->setClientMode();
  runUntil([&] { return modes->back() == ThemeMode::system; }, kDefaultTimeout, "system");
  // The stored "dark" was never removed. The mode falls back because the settings stream now holds
  // an error.
  EXPECT_TRUE(container->read(appSettingsStreamProvider).hasError());
}

TEST(ResolveBrightness, SystemFollowsThePlatformAndTheOthersDoNot) {
  // Both platform preferences are tried against each mode, so a fixed mode that followed the
  // platform would fail in one of the two rounds.
  for (bool prefersDark : {false, true}) {
    EXPECT_EQ(resolveBrightness(ThemeMode::light, prefersDark), ThemeBrightness::light);
    EXPECT_EQ(resolveBrightness(ThemeMode::dark, prefersDark), ThemeBrightness::dark);
    EXPECT_EQ(resolveBrightness(ThemeMode::system, prefersDark),
              prefersDark ? ThemeBrightness::dark : ThemeBrightness::light);
  }
}

}  // namespace
}  // namespace tarvex::testing
