// SPDX-License-Identifier: MIT
#pragma once
// The rules of the general settings' fields: what a field shows for the
// stored map, what may be typed into an amount, when a field saves, and how
// the section cards are laid out.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/l10n/app_language.h"
#include "data/daos/steps/settings.h"
#include "presentation/theme/theme_mode_provider.h"

namespace tarvex {

/// An edit of an amount field is kept only when the whole text is digits
/// with at most one "." or "," (counted together); an empty text is kept.
bool acceptsDecimalText(std::string_view text);

/// What a text field shows for a key: the stored text, or "" when missing.
std::string storedTextOr(const SettingsMap& settings, std::string_view key, std::string fallback = {});

/// The tolerance as its field shows it: the stored text when it is not blank
/// after trimming, else "0.00".
std::string toleranceShown(const SettingsMap& settings);

/// The stored name of a theme mode: "system", "light" or "dark".
std::string_view themeModeName(ThemeMode mode);

template <class T>
struct SettingsChoice {
  T value;
  std::string label;
  bool operator==(const SettingsChoice&) const = default;
};

/// System, Light, Dark, in the current language.
std::vector<SettingsChoice<ThemeMode>> themeChoices();
/// System (translated), then each language by its own name, untranslated.
std::vector<SettingsChoice<AppLanguage>> languageChoices();

/// When a text field saves: on every submit, and once for each loss of
/// focus (also when the text was not changed).
class SettingsFieldSaves {
 public:
  explicit SettingsFieldSaves(std::function<void(const std::string&)> save) : save_(std::move(save)) {}

  void submitted(const std::string& text) { save_(text); }
  void focusChanged(bool focused, const std::string& text);

  /// The text to put in the field when the stored value changed from
  /// `shownBefore` to `shownNow`; none when it did not change or the field
  /// already holds it (an unchanged value never touches what is typed).
  static std::optional<std::string> replacementText(const std::string& shownBefore, const std::string& shownNow,
                                                    const std::string& current);

 private:
  std::function<void(const std::string&)> save_;
  bool savedForThisLoss_ = false;
};

/// The general tab's five cards (business, appearance, printers, database,
/// updates, by position 0..4) in columns: from 1024 pixels two columns (0, 2,
/// 4 left; 1, 3 right), below one.
std::vector<std::vector<int>> generalSettingsColumns(int width);

}  // namespace tarvex
