// SPDX-License-Identifier: MIT
#pragma once
// What the readers of the settings make of the values in a settings map
// (core/settings/setting_keys.h names the keys); none of them lower-cases a
// value.

#include <optional>
#include <string>
#include <string_view>

#include "data/daos/steps/settings.h"
#include "data/types/bytes.h"

namespace tarvex {

/// The stored text, or none when the key has no row.
std::optional<std::string> settingText(const SettingsMap& settings, std::string_view key);

/// An amount as a user typed it into the settings: "," read as ".", white
/// space at both ends ignored; none when the rest is not a finite decimal
/// number ("12,5" → 12.5, "1.234,5" → none).
std::optional<double> parseTypedAmount(std::string_view typed);

/// The cash fund proposed when a working turn opens; none when missing or
/// not a number.
std::optional<double> fixedFundOf(const SettingsMap& settings);
/// The allowed cash difference when a working turn closes: 0 when missing,
/// blank, not a number or below 0.
double discrepancyToleranceOf(const SettingsMap& settings);
/// Automatic updates are on unless the value is exactly "false".
bool autoUpdateEnabledOf(const SettingsMap& settings);
/// The ticket or the document printer's address; "" is the system's default.
std::string printerUrlOf(const SettingsMap& settings);
std::string documentPrinterUrlOf(const SettingsMap& settings);
/// The bytes of the logo's Base64 text; none when missing, empty or not Base64.
std::optional<Bytes> businessLogoOf(const SettingsMap& settings);

/// The business's texts and logo as tickets print them: a text is missing
/// only when the key has no row (an empty text is printed as empty).
struct BusinessDetails {
  std::optional<std::string> name{};
  std::optional<std::string> address{};
  std::optional<std::string> phone{};
  std::optional<std::string> taxId{};
  std::optional<Bytes> logo{};

  bool operator==(const BusinessDetails&) const = default;
};
BusinessDetails businessDetailsOf(const SettingsMap& settings);

}  // namespace tarvex
