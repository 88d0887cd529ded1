// SPDX-License-Identifier: MIT
#include "presentation/theme/theme_mode_provider.h"

#include <gtest/gtest.h>

#include "core/providers/provider_container.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "network/sync/sync_operation_mode.h"
#include "repositories/settings/app_setting_repository_provider.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"

namespace tarvex::testing {
namespace {

class ThemeModeProviderTest : public ::testing::Test {
 protected:
  ThemeModeProviderTest()
      : database(std::make_shared<AppDatabase>(
            AppDatabase::Options{(folder.path() / "theme.sqlite").string(), nullptr, false})),
        container(std::make_unique<ProviderContainer>(
            std::vector<Override>{databaseProvider.overrideWithValue(database)})) {}
  ~ThemeModeProviderTest() override {
    container.reset();
    runUntilComplete(database->close());
  }

  std::shared_ptr<AppSettingRepository> settings() { return container->read(appSettingRepositoryProvider); }
  ThemeMode mode() { return runUntilComplete(firstResult(*container, themeModeProvider)); }

  TemporaryFolder folder;
  std::shared_ptr<AppDatabase> database;
  std::unique_ptr<ProviderContainer> container;
};

TEST_F(ThemeModeProviderTest, TheStoredValueNamesTheModeAndAnythingElseIsSystem) {
  EXPECT_EQ(mode(), ThemeMode::system);  // no value stored
  struct Case {
    std::string stored;
    ThemeMode mode;
  };
  for (const Case& c : std::vector<Case>{{"dark", ThemeMode::dark},
                                         {"light", ThemeMode::light},
                                         {"system", ThemeMode::system},
                                         {"Dark", ThemeMode::system},
                                         {"", ThemeMode::system},
                                         {"sepia", ThemeMode::system}}) {
    runUntilComplete(settings()->set("themeMode", c.stored));
    container->invalidate(themeModeProvider);
    EXPECT_EQ(mode(), c.mode) << "'" << c.stored << "'";
  }
}

TEST_F(ThemeModeProviderTest, AListenerSeesEveryChangeOfTheSetting) {
  std::vector<ThemeMode> modes;
  Subscription subscription = container->listen(
      themeModeProvider,
      [&](const AsyncValue<ThemeMode>& mode) {
        if (mode.hasValue()) modes.push_back(mode.value());
      },
      {}, /*fireImmediately=*/true);
  runUntil([&] { return !modes.empty(); }, kDefaultTimeout, "the first mode");
  EXPECT_EQ(modes.back(), ThemeMode::system);
  runUntilComplete(settings()->set("themeMode", "dark"));
  runUntil([&] { return modes.back() == ThemeMode::dark; }, kDefaultTimeout, "dark");
  runUntilComplete(settings()->remove("themeMode"));
  runUntil([&] { return modes.back() == ThemeMode::system; }, kDefaultTimeout, "system again");
}

TEST_F(ThemeModeProviderTest, WithoutSettingsToReadTheModeCarriesTheError) {
  container->read(syncModeProvider.notifier())->setClientMode();
  container->pump();
  EXPECT_TRUE(container->read(themeModeProvider).hasError());
}

TEST(ResolveBrightness, SystemFollowsThePlatformAndTheOthersDoNot) {
  for (bool prefersDark : {false, true}) {
    EXPECT_EQ(resolveBrightness(ThemeMode::light, prefersDark), ThemeBrightness::light);
    EXPECT_EQ(resolveBrightness(ThemeMode::dark, prefersDark), ThemeBrightness::dark);
    EXPECT_EQ(resolveBrightness(ThemeMode::system, prefersDark),
              prefersDark ? ThemeBrightness::dark : ThemeBrightness::light);
  }
}

}  // namespace
}  // namespace tarvex::testing
