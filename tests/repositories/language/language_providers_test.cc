// SPDX-License-Identifier: MIT
#include "repositories/language/language_providers.h"

#include <gtest/gtest.h>

#include "network/sync/sync_operation_mode.h"
#include "repositories/settings/app_setting_repository_provider.h"
#include "repositories/support/repository_fixture.h"
#include "support/main_loop_runner.h"

namespace tarvex::testing {
namespace {

// Follows the stored "locale" setting through the language provider to the locale provider, and
// then checks how the system choice is resolved against the platform's locales. Settings are
// written through the repository in the fixture's container, so the providers read them as they
// would in the application. The platform source is shared beyond a single test, which is why the
// destructor puts it back.
class LanguageProvidersTest : public ::testing::Test {
 protected:
  ~LanguageProvidersTest() override { setPlatformLocalesSource({}); }

  // The language once the settings have been read.
  AppLanguage language() { return runUntilComplete(firstResult(*fixture.container, appLanguageProvider)); }
  void setLocale(std::string value) {
    runUntilComplete(fixture.read(appSettingRepositoryProvider)->set("locale", value));
  }

  RepositoryFixture fixture;
};

TEST_F(LanguageProvidersTest, TheLocaleSettingNamesTheLanguage) {
  EXPECT_EQ(language(), AppLanguage::system);
  struct Case {
    std::string stored;
    AppLanguage language;
  };
  // Only exact names count: "EN" in capitals is as unknown as "xx", and both fall back to system.
  for (const Case& c : std::vector<Case>{{"de", AppLanguage::de},
                                         {"xx", AppLanguage::system},
                                         {"EN", AppLanguage::system},
                                         {"zh", AppLanguage::zh},
                                         {"system", AppLanguage::system}}) {
    setLocale(c.stored);
    // Makes the next read work from the value just stored instead of the previous case's result.
    fixture.container->invalidate(appLanguageProvider);
    EXPECT_EQ(language(), c.language) << c.stored;
  }
}

TEST_F(LanguageProvidersTest, TheLocaleFollowsAChangeOfTheSettingWhileListenedTo) {
  std::vector<std::optional<Locale>> locales;
  // The listener is called at once, so locales already has an entry when back() is used below.
  Subscription subscription = fixture.container->listen(
      appLocaleProvider, [&](const std::optional<Locale>& locale) { locales.push_back(locale); }, {},
      /*fireImmediately=*/true);
  EXPECT_EQ(locales.back(), std::nullopt);  // not known yet
  runUntil([&] { return fixture.read(appLanguageProvider).hasValue(); }, kDefaultTimeout, "the language");
  fixture.container->pump();
  // The language is now known, but system also maps to no locale, the same value as before
  // loading.
  EXPECT_EQ(fixture.read(appLocaleProvider), std::nullopt);  // system

  setLocale("de");
  runUntil([&] { return fixture.read(appLocaleProvider) == Locale("de"); }, kDefaultTimeout, "German");
  setLocale("fr");
  runUntil([&] { return fixture.read(appLocaleProvider) == Locale("fr"); }, kDefaultTimeout, "French");
}

TEST_F(LanguageProvidersTest, WithoutSettingsToReadTheLanguageCarriesTheErrorAndTheLocaleIsNone) {
  // Client mode is switched on without a connection, so there is nowhere to read settings from.
  fixture.read(syncModeProvider.notifier())->setClientMode();
  fixture.container->pump();
  const AsyncValue<AppLanguage> language = fixture.read(appLanguageProvider);
  ASSERT_TRUE(language.hasError());
  try {
    // The error is held as an exception pointer; rethrowing it gives access to its text.
    std::rethrow_exception(language.error());
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "RemoteQueryManager not available: not connected to server");
  }
  EXPECT_EQ(fixture.read(appLocaleProvider), std::nullopt);
}

TEST_F(LanguageProvidersTest, ResolvingSystemTakesThePlatformLanguageOrSpanish) {
  struct Case {
    std::string platform;
    std::string resolved;
  };
  // Country and encoding are dropped, so pt_BR.UTF-8 gives pt; nl and iw are not offered and give
  // es.
  for (const Case& c : std::vector<Case>{{"pt_BR.UTF-8", "pt"}, {"nl_NL", "es"}, {"de_AT", "de"}, {"iw_IL", "es"}}) {
    setPlatformLocalesSource([name = c.platform] { return std::vector<Locale>{Locale::fromName(name)}; });
    EXPECT_EQ(resolveLocale(AppLanguage::system).toString(), c.resolved) << c.platform;
  }
  // The platform source still answers iw_IL, which would give es, so an explicit choice does not
  // consult it.
  EXPECT_EQ(resolveLocale(AppLanguage::ja).toString(), "ja");
  EXPECT_EQ(l10nForLanguage(AppLanguage::en)->localeName(), "en");
  setPlatformLocalesSource([] { return std::vector<Locale>{Locale::fromName("nl")}; });
  EXPECT_EQ(l10nForLanguage(AppLanguage::system)->localeName(), "es");
}

}  // namespace
}  // namespace tarvex::testing
