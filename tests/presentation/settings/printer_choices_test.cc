// SPDX-License-Identifier: MIT
#include "presentation/settings/printer_choices.h"

#include <gtest/gtest.h>

#include "core/l10n/app_localizations.h"

namespace tarvex {
namespace {

// Checks how the listed printers and a stored url become the entries of a choice list and the two
// flags that describe the stored choice. Each case passes the same two printers with another
// stored url and compares the entries in order, then the flags.
Printer listedPrinter(std::string url, std::string name, bool isDefault, bool available) {
  return Printer{std::move(url), std::move(name), std::nullopt, std::nullopt, std::nullopt, isDefault, available};
}

TEST(PrinterChoicesTest, TheDefaultFirstThenTheListedAndAStoredPrinterThatIsGone) {
  const AppLocalizationsEn en;
  const std::vector<Printer> printers{listedPrinter("ipp://front", "Front", true, true),
                                      listedPrinter("ipp://back", "Back", false, false)};
  // The empty url stands for the system default and comes first. A printer that is itself the
  // default keeps its own entry with a suffix.
  const std::vector<PrinterChoice> listed{
      {"", "System default"}, {"ipp://front", "Front · System default"}, {"ipp://back", "Back"}};
  // A stored url that matches no listed printer is missing and gets an extra last entry with the
  // url as its label, so the selection still has something to point at. A printer that is listed
  // but not available is flagged without an extra entry.
  struct Case {
    std::string stored;
    std::vector<PrinterChoice> extra;
    bool missing, unavailable;
  } cases[] = {
      {"", {}, false, false},
      {"ipp://front", {}, false, false},
      {"ipp://back", {}, false, true},
      {"ipp://gone", {{"ipp://gone", "ipp://gone"}}, true, false},
      {"IPP://FRONT", {{"IPP://FRONT", "IPP://FRONT"}}, true, false},  // urls compare exactly
  };
  for (const Case& c : cases) {
    const PrinterChoices choices = printerChoices(printers, c.stored, en);
    std::vector<PrinterChoice> expected = listed;
    expected.insert(expected.end(), c.extra.begin(), c.extra.end());
    EXPECT_EQ(choices.entries, expected) << c.stored;
    EXPECT_EQ(choices.missing, c.missing) << c.stored;
    EXPECT_EQ(choices.unavailable, c.unavailable) << c.stored;
  }
  // With no printers at all, the system default can still be chosen.
  EXPECT_EQ(printerChoices({}, "", en).entries, (std::vector<PrinterChoice>{{"", "System default"}}));
  EXPECT_EQ(printerRoleSettingKey(PrinterRole::document), "documentPrinterUrl");
  EXPECT_EQ(printerRoleLabel(PrinterRole::ticket, en), "Ticket printer");
}

}  // namespace
}  // namespace tarvex
