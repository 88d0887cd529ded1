// SPDX-License-Identifier: MIT
#include "repositories/language/language_providers.h"

#include <exception>
#include <string_view>

#include "core/streams/combinators.h"
#include "repositories/settings/app_setting_repository_provider.h"

namespace tarvex {
namespace {

AppLanguage languageOf(const SettingsMap& settings) {
  const auto locale = settings.find("locale");
  if (locale == settings.end()) return AppLanguage::fromSetting(std::nullopt);
  return AppLanguage::fromSetting(std::string_view(locale->second));
}

}  // namespace

const StreamProvider<AppLanguage> appLanguageProvider(
    [](Ref& ref) -> Stream<AppLanguage> {
      std::shared_ptr<AppSettingRepository> settings;
      try {
        settings = ref.watch(appSettingRepositoryProvider);
      } catch (...) {
        // No settings to read in this mode (a client without connection): the
        // language carries the error; the repository provider is watched, so
        // the next change of its inputs builds this anew.
        return Stream<AppLanguage>::error(std::current_exception());
      }
      return distinct(map(settings->watchAll(), languageOf));
    },
    {.autoDispose = true, .name = "appLanguageProvider"});

const Provider<std::optional<Locale>> appLocaleProvider(
    [](Ref& ref) -> std::optional<Locale> {
      const AsyncValue<AppLanguage> language = ref.watch(appLanguageProvider);
      if (!language.hasValue()) return std::nullopt;
      return language.value().locale();
    },
    {.autoDispose = true, .name = "appLocaleProvider"});

Locale resolveLocale(AppLanguage language) { return *language.effective().locale(); }

std::unique_ptr<AppLocalizations> l10nForLanguage(AppLanguage language) {
  return lookupAppLocalizations(resolveLocale(language));
}

}  // namespace tarvex
