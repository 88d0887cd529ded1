// SPDX-License-Identifier: MIT
#pragma once

// The message catalogue: every text the application shows, in nine languages.
//
// Screens get the catalogue of their localization scope; code without a
// screen (state holders, repositories, services) calls currentL10n(). Every
// key is an accessor: a text without arguments is a function returning a
// std::string_view into constant storage (NUL-terminated, never allocates);
// a message with arguments is a function taking them in order and returning
// a new std::string.
//
// The views of texts point into static storage, so they stay valid after the
// catalogue object that returned them is gone.
//
//   auto l10n = tarvex::currentL10n();
//   label.set_text(l10n->sIngresar().data());
//   title = l10n->sCantidadDeProductos(cart.lines.size());

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/l10n/app_language.h"
#include "core/l10n/locale.h"

namespace tarvex {

namespace l10n_detail {
struct MessageTable;
struct MessageArg;
}  // namespace l10n_detail

// The abstract catalogue. It cannot be created directly: lookupAppLocalizations
// and currentL10n create one of the nine language implementations, which hold
// nothing but their language's table. Cheap to create; the caller owns it.
class AppLocalizations {
 public:
  virtual ~AppLocalizations() = default;
  AppLocalizations(const AppLocalizations&) = delete;
  AppLocalizations& operator=(const AppLocalizations&) = delete;

  // The canonical locale name of the implementation's language ("es", "en",
  // "de", "fr", "it", "ja", "pt", "ru" or "zh"); plural rules and number
  // formats of messages with arguments use it.
  const std::string& localeName() const { return localeName_; }

#include "core/l10n/message_accessors.inc"

 protected:
  explicit AppLocalizations(const l10n_detail::MessageTable& table);

 private:
  std::string_view text(std::size_t index) const;
  std::string format(std::size_t index, std::span<const l10n_detail::MessageArg> args) const;

  const l10n_detail::MessageTable& table_;
  std::string localeName_;
};

class AppLocalizationsDe final : public AppLocalizations { public: AppLocalizationsDe(); };
class AppLocalizationsEn final : public AppLocalizations { public: AppLocalizationsEn(); };
class AppLocalizationsEs final : public AppLocalizations { public: AppLocalizationsEs(); };
class AppLocalizationsFr final : public AppLocalizations { public: AppLocalizationsFr(); };
class AppLocalizationsIt final : public AppLocalizations { public: AppLocalizationsIt(); };
class AppLocalizationsJa final : public AppLocalizations { public: AppLocalizationsJa(); };
class AppLocalizationsPt final : public AppLocalizations { public: AppLocalizationsPt(); };
class AppLocalizationsRu final : public AppLocalizations { public: AppLocalizationsRu(); };
class AppLocalizationsZh final : public AppLocalizations { public: AppLocalizationsZh(); };

// Raised by lookupAppLocalizations for a language outside the nine. Nothing in
// the application catches it: the delegate only asks for supported languages.
class LocalizationsError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// The catalogue for a locale's language code (country and script are never
// looked at). Throws LocalizationsError for a language outside the nine.
std::unique_ptr<AppLocalizations> lookupAppLocalizations(const Locale& locale);

// The catalogue for the process-wide default locale, for code without a
// screen context; Spanish when that locale's language is not supported. A new
// catalogue on every call.
std::unique_ptr<AppLocalizations> currentL10n();

// The process-wide default locale of number, date and plural formatting, by
// name ("es", "en_US"). The root app sets it on every build to the locale in
// force; until then it reads "en_US", which then becomes the default.
// Formats that name no locale follow it. Main loop only, like the root app.
void setDefaultLocaleName(std::string name);
std::string defaultLocaleName();
// Forgets the default, as at start-up. For tests.
void clearDefaultLocaleName();

// What the UI's localization scope asks of the catalogue. Stateless.
class AppLocalizationsDelegate {
 public:
  // True exactly for the nine languages.
  bool isSupported(const Locale& locale) const;
  // The catalogue at once: the first frame must not wait for it.
  std::unique_ptr<AppLocalizations> load(const Locale& locale) const;
  // A change of language is a change of locale, which loads anew.
  bool shouldReload(const AppLocalizationsDelegate& old) const;
};

}  // namespace tarvex
