// SPDX-License-Identifier: MIT
#include "presentation/taxes/tax_form_rules.h"

#include <gtest/gtest.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "support/failure_of.h"
#include "support/local_time.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"

namespace tarvex {
namespace {

TEST(TaxFormRulesTest, ASaveIsRefusedByTheFirstRuleItBreaks) {
  using E = TaxFormError;
  // The two instants are midnight UTC of consecutive days, 86,400 seconds apart.
  const DateTime may1 = DateTime::fromSeconds(1'746'057'600);
  const DateTime may2 = DateTime::fromSeconds(1'746'144'000);
  struct Case {
    const char* name;
    TaxDraft draft;
    std::optional<E> error;
  };
  // Both ends of the rate range are allowed, so 100 passes and 100.01 does not. The dates clash
  // only when both are set and the end is strictly earlier, so a tax of a single day passes. The
  // name is judged without its surrounding blanks.
  const std::vector<Case> cases = {
      {"a plain tax", {.name = " IVA ", .rateText = "18"}, std::nullopt},
      {"blank name", {.name = "  ", .rateText = "18"}, E::nameRequired},
      {"0 and 100 are rates", {.name = "A", .rateText = "100"}, std::nullopt},
      {"above 100", {.name = "A", .rateText = "100.01"}, E::rateOutOfRange},
      {"a lone point is 0", {.name = "A", .rateText = "."}, std::nullopt},
      {"one day", {.name = "A", .rateText = "5", .startDate = may1, .endDate = may1}, std::nullopt},
      {"end before start", {.name = "A", .rateText = "5", .startDate = may2, .endDate = may1}, E::endBeforeStart},
      {"only an end", {.name = "A", .rateText = "5", .endDate = may1}, std::nullopt},
  };
  // An empty optional means the draft is accepted.
  for (const Case& c : cases) EXPECT_EQ(taxFormError(c.draft), c.error) << c.name;
  EXPECT_EQ(taxFormErrorText(*lookupAppLocalizations(Locale("en")), E::endBeforeStart),
            "The end date cannot be before the start date");
}

TEST(TaxFormRulesTest, TheSummaryAddsTheActiveRates) {
  // The paused tax is left out of the sum: 18 + 2.5 = 20.5, shown with two decimals as "20.50%".
  // With no taxes the sum is 0 and still gets both decimals.
  const std::vector<Tax> taxes = {{.name = "IVA", .rate = 18, .isActive = true},
                                  {.name = "Servicio", .rate = 2.5, .isActive = true},
                                  {.name = "Pausado", .rate = 10, .isActive = false}};
  EXPECT_EQ(taxRateText(activeTaxRateSum(taxes)), "20.50%");
  EXPECT_EQ(taxRateText(activeTaxRateSum({})), "0.00%");
  // Halves go away from zero on the digits a person reads, not on the binary
  // value printf rounds (2.675 is 2.67499999… in binary).
  EXPECT_EQ(taxRateText(2.675), "2.68%");
  EXPECT_EQ(taxRateText(1.005), "1.01%");
  // A third decimal below 5 is dropped, so the half rule above does not turn into rounding up in
  // general.
  EXPECT_EQ(taxRateText(12.344), "12.34%");
}

TEST(TaxFormRulesTest, DatesAndRangesAsTheCardsAndTheDetailsShowThem) {
  const auto l10n = lookupAppLocalizations(Locale("en"));
  // The dates are built in local time, so the expected days hold in whatever time zone the test
  // runs only if the text is formatted in local time too.
  const DateTime march5 = testing::localTime(2025, 3, 5, 0, 0);
  const DateTime year9 = testing::localTime(9, 12, 31, 0, 0);
  EXPECT_EQ(taxDateText(march5), "05/03/2025");
  EXPECT_EQ(taxDateText(year9), "31/12/9") << "the year is not padded";
  EXPECT_EQ(taxDateRangeText(*l10n, march5, march5), "05/03/2025 → 05/03/2025");
  EXPECT_EQ(taxDateRangeText(*l10n, march5, std::nullopt), "From 05/03/2025");
  EXPECT_EQ(taxDateRangeText(*l10n, std::nullopt, march5), "Until 05/03/2025");
  EXPECT_EQ(taxDateRangeText(*l10n, std::nullopt, std::nullopt), "Indefinite");
  // The last argument replaces "Indefinite" with an empty text when neither date is set.
  EXPECT_EQ(taxDateRangeText(*l10n, std::nullopt, std::nullopt, true), "") << "a card shows no line";
  // The text for the edit field has no percent sign but rounds halves the same way, so 2.675 again
  // gives 2.68.
  EXPECT_EQ(taxRateFieldText(18), "18.00");
  EXPECT_EQ(taxRateFieldText(2.675), "2.68");
}

TEST(TaxFormRulesTest, ARefusedDraftStoresNothingAndAValidOneIsStoredTrimmed) {
  // The refusal is compared with its English text below, so the default locale is set first. It is
  // cleared at the end so that it does not carry over into later tests.
  setDefaultLocaleName("en");
  testing::TemporaryFolder folder;
  auto database = std::make_shared<AppDatabase>(AppDatabase::Options{(folder.path() / "db.sqlite").string(), nullptr, false});
  {
    // The inner scope destroys the container before the database it was given is closed.
    ProviderContainer container({databaseProvider.overrideWithValue(database)});
    const DateTime may1 = DateTime::fromSeconds(1'746'057'600);
    // The start is one day after the end, and this is the only rule the draft breaks.
    TaxDraft backwards{.name = "IVA", .rateText = "18", .startDate = DateTime::fromSeconds(1'746'144'000), .endDate = may1};
    EXPECT_EQ(testing::failureOf([&] { testing::runUntilComplete(saveTax(container, std::nullopt, backwards)); }),
              "The end date cannot be before the start date");
    testing::runUntilComplete(saveTax(container, std::nullopt, {.name = " IVA ", .rateText = "18", .note = "  "}));
    // Joining the columns in SQL lets one string check the whole row. IFNULL is needed because
    // joining with NULL gives NULL, and the "-" it yields shows that the blank note was stored as
    // NULL and not as spaces.
    const auto rows = testing::runUntilComplete(
        database->customSelect("SELECT name || ':' || rate || ':' || IFNULL(note, '-') FROM taxes"));
    // A single row also proves that the refused draft before it wrote nothing.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(std::get<std::string>(rows.front().at(0)), "IVA:18.0:-");
  }
  testing::runUntilComplete(database->close());
  clearDefaultLocaleName();
}

}  // namespace
}  // namespace tarvex
