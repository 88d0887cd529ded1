// SPDX-License-Identifier: MIT
#include "core/l10n/app_localizations.h"

#include <mutex>
#include <optional>

#include <unicode/locid.h>

#include "core/l10n/message_catalogue.h"

namespace tarvex {

using l10n_detail::MessageTable;

// Binds each language to its message table and decides which catalogue a caller gets. A catalogue
// keeps a reference to its table and a copy of the locale name, and its texts are read by index.
// lookupAppLocalizations picks the class from a language code, and the delegate and currentL10n
// both go through it. currentL10n starts from the process-wide default name, held in a slot under
// a mutex, so setDefaultLocaleName must run first for code without a screen to get anything but
// English.
AppLocalizations::AppLocalizations(const MessageTable& table)
    : table_(table), localeName_(table.localeName) {}

// The index is not checked, so it must be a valid position in the table.
std::string_view AppLocalizations::text(std::size_t index) const { return table_.texts[index]; }

std::string AppLocalizations::format(std::size_t index,
                                     std::span<const l10n_detail::MessageArg> args) const {
  return l10n_detail::formatCatalogueMessage(table_, index, args);
}

// The classes differ only in the table they pass. The base stores a reference, so a table must
// outlive the catalogues made from it.
AppLocalizationsDe::AppLocalizationsDe() : AppLocalizations(l10n_detail::kMessageTable_de) {}
AppLocalizationsEn::AppLocalizationsEn() : AppLocalizations(l10n_detail::kMessageTable_en) {}
AppLocalizationsEs::AppLocalizationsEs() : AppLocalizations(l10n_detail::kMessageTable_es) {}
AppLocalizationsFr::AppLocalizationsFr() : AppLocalizations(l10n_detail::kMessageTable_fr) {}
AppLocalizationsIt::AppLocalizationsIt() : AppLocalizations(l10n_detail::kMessageTable_it) {}
AppLocalizationsJa::AppLocalizationsJa() : AppLocalizations(l10n_detail::kMessageTable_ja) {}
AppLocalizationsPt::AppLocalizationsPt() : AppLocalizations(l10n_detail::kMessageTable_pt) {}
AppLocalizationsRu::AppLocalizationsRu() : AppLocalizations(l10n_detail::kMessageTable_ru) {}
AppLocalizationsZh::AppLocalizationsZh() : AppLocalizations(l10n_detail::kMessageTable_zh) {}

std::unique_ptr<AppLocalizations> lookupAppLocalizations(const Locale& locale) {
  // Locale already holds the current form of deprecated language codes.
  const std::string_view code = locale.languageCode;
  // Codes must match exactly. A new language needs a branch here, an entry in isSupported and a
  // member in AppLanguage; listed in isSupported alone, it would be accepted and then make load
  // throw.
  if (code == "de") return std::make_unique<AppLocalizationsDe>();
  if (code == "en") return std::make_unique<AppLocalizationsEn>();
  if (code == "es") return std::make_unique<AppLocalizationsEs>();
  if (code == "fr") return std::make_unique<AppLocalizationsFr>();
  if (code == "it") return std::make_unique<AppLocalizationsIt>();
  if (code == "ja") return std::make_unique<AppLocalizationsJa>();
  if (code == "pt") return std::make_unique<AppLocalizationsPt>();
  if (code == "ru") return std::make_unique<AppLocalizationsRu>();
  if (code == "zh") return std::make_unique<AppLocalizationsZh>();
  throw LocalizationsError(
      "AppLocalizations.delegate failed to load unsupported locale \"" + locale.toString() +
      "\". This is likely an issue with the localizations generation tool. Please report it "
      "with a reproducible sample and the configuration of the message catalogue generator.");
}

namespace {

std::mutex& defaultLocaleMutex() {
  static std::mutex mutex;
  return mutex;
}

// Empty means no name has been set or read yet, which defaultLocaleName() resolves.
std::optional<std::string>& defaultLocaleSlot() {
  static std::optional<std::string> name;
  return name;
}

}  // namespace

void setDefaultLocaleName(std::string name) {
  std::lock_guard lock(defaultLocaleMutex());
  // ICU's own default follows, so that ICU formats created without a locale
  // (numbers, dates, plural rules) use the language in force as well.
  UErrorCode status = U_ZERO_ERROR;
  // Has to precede the move below, after which name no longer holds a dependable value.
  icu::Locale::setDefault(icu::Locale::createCanonical(name.c_str()), status);
  defaultLocaleSlot() = std::move(name);
}

std::string defaultLocaleName() {
  std::lock_guard lock(defaultLocaleMutex());
  auto& slot = defaultLocaleSlot();
  // Reading also writes: the first call without a name stores "en_US", which is why even a read
  // takes the lock.
  if (!slot) slot = "en_US";
  // Returned by value, so the caller's string is unaffected when another call replaces the slot.
  return *slot;
}

void clearDefaultLocaleName() {
  std::lock_guard lock(defaultLocaleMutex());
  defaultLocaleSlot().reset();
}

std::unique_ptr<AppLocalizations> currentL10n() {
  const std::string name = defaultLocaleName();
  // Cuts at the first underscore: "en_US" has it at 2 and gives "en", while "es" has none, so find
  // returns npos and the whole name remains. The view points into the local name, which must stay
  // alive through the loop.
  const std::string_view language = std::string_view(name).substr(0, name.find('_'));
  // Walks the members in the order of AppLanguage::supportedLocales; each
  // member's locale is its name, so no list needs building on this hot path.
  for (AppLanguage member : AppLanguage::values()) {
    if (member != AppLanguage::system && member.name() == language) {
      return lookupAppLocalizations(Locale(member.name()));
    }
  }
  // Reached when the default names a language that is no member. Falling back here keeps the
  // lookup from throwing.
  return lookupAppLocalizations(Locale("es"));
}

bool AppLocalizationsDelegate::isSupported(const Locale& locale) const {
  for (std::string_view code : {"de", "en", "es", "fr", "it", "ja", "pt", "ru", "zh"}) {
    if (locale.languageCode == code) return true;
  }
  return false;
}

std::unique_ptr<AppLocalizations> AppLocalizationsDelegate::load(const Locale& locale) const {
  return lookupAppLocalizations(locale);
}

// The delegate holds no state, so a new instance can never give different texts for the same
// locale.
bool AppLocalizationsDelegate::shouldReload(const AppLocalizationsDelegate&) const { return false; }

}  // namespace tarvex
