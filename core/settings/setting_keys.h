// SPDX-License-Identifier: MIT
#pragma once
// The keys of the settings table. Every value is text; a missing key has no
// row. What each value looks like and what a reader makes of a missing or
// unusable one is written beside its key.

#include <array>
#include <string_view>

namespace tarvex {

struct SettingKeys {
  /// Free text; empty when missing. Printed on tickets.
  static constexpr std::string_view businessName = "businessName";
  static constexpr std::string_view businessAddress = "businessAddress";
  static constexpr std::string_view businessPhone = "businessPhone";
  static constexpr std::string_view businessTaxId = "businessTaxId";
  /// Base64 of an image file; removed, never emptied, when the logo goes. No
  /// logo when missing or not Base64.
  static constexpr std::string_view businessLogo = "businessLogo";
  /// A decimal as typed ("," or "."); no proposed opening amount when missing
  /// or not a number.
  static constexpr std::string_view fixedFund = "fixedFund";
  /// A decimal as typed ("," or "."); 0 when missing, blank, not a number or
  /// negative.
  static constexpr std::string_view discrepancyTolerance = "discrepancyTolerance";
  /// "system", "light" or "dark" (exactly); anything else is "system".
  static constexpr std::string_view themeMode = "themeMode";
  /// A language's name ("system", "es", "en", ...); anything else is "system".
  static constexpr std::string_view locale = "locale";
  /// A printer's address; empty or missing means the system's default printer.
  static constexpr std::string_view printerUrl = "printerUrl";
  static constexpr std::string_view documentPrinterUrl = "documentPrinterUrl";
  /// The JSON text of the ticket layout (TicketConfig::toJson).
  static constexpr std::string_view ticketConfig = "ticketConfig";
  /// "false" turns automatic updates off; every other text leaves them on.
  static constexpr std::string_view autoUpdateEnabled = "autoUpdateEnabled";
  /// The display name of the chosen exchange-rate service.
  static constexpr std::string_view exchangeRateProvider = "exchangeRateProvider";
  /// JSON {"ssid", "password"} of the access point.
  static constexpr std::string_view hotspotConfig = "hotspotConfig";
  /// "true" once the expense-category icons have been repaired.
  static constexpr std::string_view expenseIconRepairV1 = "_expense_icon_repair_v1";
};

/// The keys of one device's own set-up: theme, language, exchange-rate source,
/// automatic updates, ticket layout, printers, access point, cash fund and
/// tolerance. They never pass to another device: not in a backup, not handed
/// to the sync layer, not taken from the server by a client.
inline constexpr std::array<std::string_view, 10> kDeviceLocalSettingKeys = {
    SettingKeys::themeMode,          SettingKeys::locale,        SettingKeys::exchangeRateProvider,
    SettingKeys::autoUpdateEnabled,  SettingKeys::ticketConfig,  SettingKeys::printerUrl,
    SettingKeys::documentPrinterUrl, SettingKeys::hotspotConfig, SettingKeys::fixedFund,
    SettingKeys::discrepancyTolerance};

/// Keys match exactly ("Locale" is not device-local).
bool isDeviceLocalSettingKey(std::string_view key);

}  // namespace tarvex
