// SPDX-License-Identifier: MIT
// The preview's sample sale through the real ticket generator, read back
// from its PDF: the sample figures on both rolls and the taxes that apply on
// the sample's date.
#include "presentation/settings/ticket_preview_sample.h"

#include <gtest/gtest.h>

#include "core/l10n/app_localizations.h"
#include "printing/document_readers.h"

namespace tarvex {
namespace {

// Runs the preview's sample sale through the ticket generator and searches the text of the
// resulting PDF, then checks the width of the preview card and the status text of a tax. Dates are
// built relative to the preview's own fixed date, so the results do not depend on the day the
// tests run. The id of a tax doubles as its name, which lets one word both select a tax and find
// its line.
Tax previewTax(std::string id, double rate, bool active, std::optional<DateTime> start = std::nullopt,
               std::optional<DateTime> end = std::nullopt) {
  return Tax{.id = id, .name = id, .rate = rate, .isActive = active, .startDate = start, .endDate = end};
}

// Runs of blanks are shortened one at a time until no pair is left, so the expected lines need not
// know how columns are spaced in the PDF.
std::string previewText(const TicketConfig& config, const std::vector<Tax>& taxes) {
  const AppLocalizationsEn en;
  const TicketPreviewSample sample = ticketPreviewSample(config, taxes, en);
  testing::DocumentReader reader;
  std::string text = reader.pdfText(
      TicketGenerator().generateSaleTicket({}, config, sample.items, en, sample.products, sample.sale));
  for (std::size_t blank; (blank = text.find("  ")) != std::string::npos;) text.erase(blank, 1);
  return text;
}

TEST(TicketPreviewSampleTest, TheSampleSaleOnEachRollWithTheTaxesThatApplyOnItsDate) {
  // Treats the preview date as day 10 and shifts it by whole days of 86400 seconds: day(9) is one
  // day before it and day(11) one day after.
  const auto day = [](int dayOfMonth) {
    return DateTime::fromSeconds(std::chrono::system_clock::to_time_t(ticketPreviewDate()) +
                                 (dayOfMonth - 10) * 86400);
  };
  // Just the first tax applies on the sample's date: "Old" has ended, "Off" is inactive and
  // "Later" has not started.
  const std::vector<Tax> taxes{previewTax("IVA", 16, true), previewTax("Old", 5, true, std::nullopt, day(9)),
                               previewTax("Off", 7, false), previewTax("Later", 3, true, day(11))};
  const TicketConfig w80;
  const TicketConfig w58 = w80.copyWith({.paperWidth = TicketPaperWidth::w58});
  // Lists two taxes that do not apply, to show that being selected is not enough to be printed.
  const TicketConfig allShown = w80.copyWith({.visibleTaxIds = std::vector<std::string>{"IVA", "Old", "Off"}});
  struct Case {
    const char* name;
    TicketConfig config;
    std::vector<std::string> shown, hidden;
  } cases[] = {
      {"80 mm, no tax shown", w80, {"Ticket #001", "Payment: Cash", "2x Americano Coffee", "Total: $18.56"},
       {"Subtotal", "IVA ("}},
      {"58 mm: the total of the same lines", w58, {"Total: $18.56"}, {"Subtotal", "$13.46"}},
      {"only taxes that apply", allShown, {"Subtotal: $16.00", "IVA (16%): $2.56", "Total: $18.56"},
       {"Old (", "Off ("}},
  };
  for (const Case& c : cases) {
    const std::string text = previewText(c.config, taxes);
    // Looks for parts of lines, and prints the whole ticket text on failure because the missing
    // line alone would not explain much.
    for (const std::string& line : c.shown) EXPECT_NE(text.find(line), std::string::npos) << c.name << ": " << line << "\n" << text;
    for (const std::string& line : c.hidden) EXPECT_EQ(text.find(line), std::string::npos) << c.name << ": " << line;
  }
  // The widths keep the proportion of the rolls: 280 × 58 / 80 is 203.
  EXPECT_EQ(ticketPreviewCardWidth(TicketPaperWidth::w80), 280);
  EXPECT_EQ(ticketPreviewCardWidth(TicketPaperWidth::w58), 203);
}

TEST(TicketPreviewSampleTest, ATaxsStatusNamesWhyItDoesNotApply) {
  const AppLocalizationsEn en;
  const auto now = ticketPreviewDate();
  const DateTime before = DateTime::fromSeconds(std::chrono::system_clock::to_time_t(now) - 60);
  const DateTime after = DateTime::fromSeconds(std::chrono::system_clock::to_time_t(now) + 60);
  // This tax is both inactive and not yet started; the inactive status wins. An active tax is then
  // judged by its dates, and an empty text means that it applies.
  EXPECT_EQ(ticketTaxStatusText(previewTax("a", 1, false, after), now, en), "Inactive");
  EXPECT_EQ(ticketTaxStatusText(previewTax("a", 1, true, after), now, en), "Futuro");
  EXPECT_EQ(ticketTaxStatusText(previewTax("a", 1, true, std::nullopt, before), now, en), "Expirado");
  EXPECT_EQ(ticketTaxStatusText(previewTax("a", 1, true, before, after), now, en), "");
}

}  // namespace
}  // namespace tarvex
