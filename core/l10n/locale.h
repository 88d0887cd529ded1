// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace tarvex {

// A locale as the catalogue sees it: a language code with optional script and
// country codes. Deprecated language codes are replaced by their current ones
// on construction ("iw" -> "he", "in" -> "id", ...), so comparisons of
// language codes never see the old forms.
struct Locale {
  std::string languageCode;
  std::string scriptCode;
  std::string countryCode;

  Locale() = default;
  explicit Locale(std::string_view language, std::string_view script = {},
                  std::string_view country = {});

  // Parses "en", "en_US", "en-US", "zh_Hant_TW" and platform names such as
  // "es_ES.UTF-8@euro" (encoding and modifier are dropped). A 4-letter second
  // part is a script, anything else a country.
  static Locale fromName(std::string_view name);

  // Language, script and country joined by underscores ("zh_Hant_TW", "en").
  std::string toString() const;

  bool operator==(const Locale&) const = default;
};

// The current form of a language code; unchanged when it is not deprecated.
std::string_view canonicalLanguageCode(std::string_view code);

}  // namespace tarvex
