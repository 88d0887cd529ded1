// SPDX-License-Identifier: MIT
#include "repositories/settings/app_setting_values.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

#include "core/settings/setting_keys.h"
#include "core/utils/trim.h"
#include "data/utils/base64.h"

namespace tarvex {

// Reads typed values out of a map of setting texts. The readers share one lookup, which tells a
// missing row from an empty text, and each then settles on its own fallback. Both amounts go
// through the same parser, so they accept the same spellings.
std::optional<std::string> settingText(const SettingsMap& settings, std::string_view key) {
  const auto found = settings.find(std::string(key));
  if (found == settings.end()) return std::nullopt;
  return found->second;
}

std::optional<double> parseTypedAmount(std::string_view typed) {
  std::string text = trimWhiteSpace(typed);
  // Replaces each comma, so "1.234,5" becomes "1.234.5" and is refused below for its second point.
  for (char& c : text)
    if (c == ',') c = '.';
  std::string_view digits = text;
  // std::from_chars accepts a leading minus but no plus.
  if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The end check refuses leftovers such as "12 kg"; the finite check is needed because "inf" and
  // "nan" parse without an error.
  if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<double> fixedFundOf(const SettingsMap& settings) {
  const auto stored = settingText(settings, SettingKeys::fixedFund);
  if (!stored) return std::nullopt;
  return parseTypedAmount(*stored);
}

double discrepancyToleranceOf(const SettingsMap& settings) {
  const auto stored = settingText(settings, SettingKeys::discrepancyTolerance);
  if (!stored) return 0;
  const auto tolerance = parseTypedAmount(*stored);
  // "2,5" gives 2.5, while "-5" gives 0.
  return tolerance && *tolerance >= 0 ? *tolerance : 0;
}

bool autoUpdateEnabledOf(const SettingsMap& settings) {
  // A missing row compares unequal to the text, so it counts as on.
  return settingText(settings, SettingKeys::autoUpdateEnabled) != "false";
}

std::string printerUrlOf(const SettingsMap& settings) {
  return settingText(settings, SettingKeys::printerUrl).value_or("");
}

std::string documentPrinterUrlOf(const SettingsMap& settings) {
  return settingText(settings, SettingKeys::documentPrinterUrl).value_or("");
}

std::optional<Bytes> businessLogoOf(const SettingsMap& settings) {
  const auto stored = settingText(settings, SettingKeys::businessLogo);
  if (!stored || stored->empty()) return std::nullopt;
  try {
    Bytes logo = base64Decode(*stored);
    if (logo.empty()) return std::nullopt;
    return logo;
  } catch (const std::invalid_argument&) {
    // A damaged logo text counts as no logo, so the other business details can still be read.
    return std::nullopt;
  }
}

BusinessDetails businessDetailsOf(const SettingsMap& settings) {
  return {.name = settingText(settings, SettingKeys::businessName),
          .address = settingText(settings, SettingKeys::businessAddress),
          .phone = settingText(settings, SettingKeys::businessPhone),
          .taxId = settingText(settings, SettingKeys::businessTaxId),
          .logo = businessLogoOf(settings)};
}

}  // namespace tarvex
