// SPDX-License-Identifier: MIT
#include "presentation/settings/settings_field_rules.h"

#include <algorithm>

#include "core/l10n/app_localizations.h"
#include "core/utils/trim.h"
#include "presentation/layout/breakpoints.h"

namespace tarvex {

// Holds the decisions behind the settings fields apart from any widget: what may be typed, what is
// shown, when to save and how the cards are placed. The amount check goes through the text once
// and refuses a second separator, so "1,5" passes and "1,234.5" does not; a sign or a space is
// refused too, while a lone "." is accepted. Only SettingsFieldSaves keeps state between calls.
bool acceptsDecimalText(std::string_view text) {
  bool separatorSeen = false;
  for (char c : text) {
    if (c == '.' || c == ',') {
      if (separatorSeen) return false;
      separatorSeen = true;
    } else if (c < '0' || c > '9') {
      return false;
    }
  }
  return true;
}

// The fallback is for a missing key only; a key stored with an empty text gives that empty text.
std::string storedTextOr(const SettingsMap& settings, std::string_view key, std::string fallback) {
  const auto found = settings.find(std::string(key));
  return found != settings.end() ? found->second : fallback;
}

std::string toleranceShown(const SettingsMap& settings) {
  const std::string stored = storedTextOr(settings, "discrepancyTolerance");
  return trimWhiteSpace(stored).empty() ? std::string("0.00") : stored;
}

std::string_view themeModeName(ThemeMode mode) {
  switch (mode) {
    case ThemeMode::light:
      return "light";
    case ThemeMode::dark:
      return "dark";
    case ThemeMode::system:
      break;
  }
  return "system";
}

std::vector<SettingsChoice<ThemeMode>> themeChoices() {
  const auto l10n = currentL10n();
  return {{ThemeMode::system, std::string(l10n->commonSystem())},
          {ThemeMode::light, std::string(l10n->commonLight())},
          {ThemeMode::dark, std::string(l10n->commonDark())}};
}

std::vector<SettingsChoice<AppLanguage>> languageChoices() {
  return {{AppLanguage::system, std::string(currentL10n()->commonSystem())},
          {AppLanguage::es, "Español"},
          {AppLanguage::en, "English"},
          {AppLanguage::fr, "Français"},
          {AppLanguage::it, "Italiano"},
          {AppLanguage::pt, "Português"},
          {AppLanguage::ru, "Русский"},
          {AppLanguage::ja, "日本語"},
          {AppLanguage::zh, "中文"},
          {AppLanguage::de, "Deutsch"}};
}

// Gaining focus arms the next save and losing it uses that up, so a second loss reported without a
// gain between saves nothing. The flag is set before the callback runs, so a loss reported from
// inside it does not save again.
void SettingsFieldSaves::focusChanged(bool focused, const std::string& text) {
  if (focused) {
    savedForThisLoss_ = false;
    return;
  }
  if (savedForThisLoss_) return;
  savedForThisLoss_ = true;
  save_(text);
}

std::optional<std::string> SettingsFieldSaves::replacementText(const std::string& shownBefore,
                                                               const std::string& shownNow,
                                                               const std::string& current) {
  // When the stored value goes from "5" to "7", a field holding "6" gets "7"; one already holding
  // "7" is left alone, which spares its cursor.
  if (shownBefore == shownNow || current == shownNow) return std::nullopt;
  return shownNow;
}

std::vector<std::vector<int>> generalSettingsColumns(int width) {
  // Read across the two columns, the cards keep their order: 0 and 1, then 2 and 3, then 4.
  if (Breakpoints::isWide(width)) return {{0, 2, 4}, {1, 3}};
  return {{0, 1, 2, 3, 4}};
}

}  // namespace tarvex
