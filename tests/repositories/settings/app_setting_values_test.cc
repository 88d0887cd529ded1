// SPDX-License-Identifier: MIT
#include "repositories/settings/app_setting_values.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/settings/setting_keys.h"
#include "data/utils/base64.h"

namespace tarvex {
namespace {

// Checks how stored setting texts turn into typed values. Each test builds a SettingsMap by hand
// and passes it to the reading functions, so no database is involved and every case shows just the
// text and its meaning. Missing or unreadable text must yield a default and never an error, but
// the default differs by reader: no value for the fund, zero for the tolerance, on for updates.
// The last test pins which keys belong to the device.
TEST(AppSettingValuesTest, AnEmptyTableGivesEveryDefault) {
  const SettingsMap none;
  EXPECT_EQ(fixedFundOf(none), std::nullopt);
  EXPECT_EQ(discrepancyToleranceOf(none), 0.0);
  EXPECT_TRUE(autoUpdateEnabledOf(none));
  EXPECT_EQ(printerUrlOf(none), "");
  EXPECT_EQ(documentPrinterUrlOf(none), "");
  EXPECT_EQ(businessDetailsOf(none), BusinessDetails{});
}

TEST(AppSettingValuesTest, TypedAmountsReadEitherDecimalMark) {
  struct Case {
    const char* typed;
    std::optional<double> fund;  // fixedFund
    double tolerance;            // discrepancyTolerance
  };
  // One text feeds both settings, because they read numbers alike and differ only afterwards: "-2"
  // stays -2.0 as a fund but becomes 0.0 as a tolerance. Surrounding spaces are dropped. A text
  // with both marks, such as "1.234,5", is refused instead of guessed at, and "12abc" is not cut
  // down to 12.
  const Case cases[] = {
      {"100", 100.0, 100.0},
      {"12,5", 12.5, 12.5},
      {"12.5", 12.5, 12.5},
      {" 7,25 ", 7.25, 7.25},
      {"+3", 3.0, 3.0},
      {",5", 0.5, 0.5},
      {"-2", -2.0, 0.0},           // a negative tolerance allows nothing
      {"", std::nullopt, 0.0},     // blank: as if missing
      {"   ", std::nullopt, 0.0},
      {"1.234,5", std::nullopt, 0.0},
      {"abc", std::nullopt, 0.0},
      {"12abc", std::nullopt, 0.0},
      {"inf", std::nullopt, 0.0},  // never a number that is not finite
      {"nan", std::nullopt, 0.0},
  };
  for (const Case& c : cases) {
    const SettingsMap settings{{"fixedFund", c.typed}, {"discrepancyTolerance", c.typed}};
    // Exact comparison works here because values such as 12.5 and 7.25 have exact binary forms.
    EXPECT_EQ(fixedFundOf(settings), c.fund) << "'" << c.typed << "'";
    EXPECT_EQ(discrepancyToleranceOf(settings), c.tolerance) << "'" << c.typed << "'";
  }
}

TEST(AppSettingValuesTest, OnlyTheExactTextFalseTurnsUpdatesOff) {
  // The leading space in " false" matters: this text is not trimmed, unlike the typed amounts.
  for (const char* stored : {"true", "0", "no", "False", "FALSE", "", " false"})
    EXPECT_TRUE(autoUpdateEnabledOf({{"autoUpdateEnabled", stored}})) << stored;
  EXPECT_FALSE(autoUpdateEnabledOf({{"autoUpdateEnabled", "false"}}));
}

TEST(AppSettingValuesTest, BusinessTextsAreMissingOnlyWithoutARowAndTheLogoOnlyWhenItDecodes) {
  // Four bytes are enough, as the logo is expected back byte for byte and need not be a complete
  // image.
  const Bytes png{0x89, 'P', 'N', 'G'};
  const BusinessDetails details = businessDetailsOf({{"businessName", "Café Sol"},
                                                     {"businessAddress", ""},
                                                     {"businessTaxId", "J-123"},
                                                     {"businessLogo", base64Encode(png)},
                                                     {"printerUrl", "ipp://caja/ticket"}});
  EXPECT_EQ(details.name, "Café Sol");
  EXPECT_EQ(details.address, "");  // empty, yet printed
  // The map has no row for the phone, which is what separates it from the empty address above.
  EXPECT_EQ(details.phone, std::nullopt);
  EXPECT_EQ(details.taxId, "J-123");
  EXPECT_EQ(details.logo, png);
  // An empty logo counts as missing, although an empty address does not. "abc" fails because its
  // length is not a multiple of four, as padded base64 requires.
  for (const char* stored : {"", "not base64!", "abc"})
    EXPECT_EQ(businessLogoOf({{"businessLogo", stored}}), std::nullopt) << stored;
  EXPECT_EQ(printerUrlOf({{"printerUrl", "ipp://caja/ticket"}}), "ipp://caja/ticket");
}

TEST(SettingKeysTest, TheDeviceLocalSetIsTheDevicesOwnSetUp) {
  // Compared as a set, so the order of the list is free. The keys are spelled out instead of taken
  // from constants, so renaming one fails here; stored rows are found by these exact texts.
  const std::set<std::string_view> local(kDeviceLocalSettingKeys.begin(), kDeviceLocalSettingKeys.end());
  EXPECT_EQ(local, (std::set<std::string_view>{"themeMode", "locale", "exchangeRateProvider", "autoUpdateEnabled",
                                               "ticketConfig", "printerUrl", "documentPrinterUrl", "hotspotConfig",
                                               "fixedFund", "discrepancyTolerance"}));
  for (std::string_view shared : {SettingKeys::businessName, SettingKeys::businessAddress, SettingKeys::businessPhone,
                                  SettingKeys::businessTaxId, SettingKeys::businessLogo,
                                  SettingKeys::expenseIconRepairV1})
    EXPECT_FALSE(isDeviceLocalSettingKey(shared)) << shared;
}

}  // namespace
}  // namespace tarvex
