// SPDX-License-Identifier: MIT
// The report cards read as a shop owner reads them: the concentration
// warning from 60 %, the customer-assignment bar coloured by its rate with
// its chips' icons, the dead-stock list's line for what it leaves out, and
// the top customers' rank marks and bars, and the returns by reason with
// their counts and money.
#include "features/reports/report_cards.h"

#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "data/daos/currencies_dao.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/theme/component_css.h"
#include "features/reports/chart_bars.h"
#include "features/reports/report_chart_legends.h"
#include "features/reports/donut_chart_view.h"
#include "features/reports/report_icons.h"
#include "features/support/widget_harness.h"
#include "presentation/reports/donut_chart_data.h"
#include "presentation/theme/theme_tokens.h"
#include "support/main_loop_runner.h"
#include "support/manual_clock.h"
#include "support/temporary_folder.h"
#include "support/steady_database.h"

namespace tarvex {
namespace {

using widgettest::findAs;
using widgettest::findByName;
using widgettest::TestWindow;

// Fixture for the cards, built from literal data and looked up by widget name. The language is
// fixed to English and the theme to light because the tests compare exact texts and colours. One
// window serves a whole test and show() swaps its content, so a reference from one call must not
// be used after the next call. The last test here stands outside the fixture, since it builds a
// donut without a window and drives it by a manual clock.
class ReportCardsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setDefaultLocaleName("en");
    installAppTheme(ThemeBrightness::light);
  }
  void TearDown() override { clearDefaultLocaleName(); }

  /// The card shown alone in the window.
  Gtk::Widget& show(Gtk::Widget* card) {
    // The box from the previous call is destroyed here, and the reference handed out for it ends
    // with it.
    holder_.reset(new Gtk::Box);
    holder_->pack_start(*card, Gtk::PACK_SHRINK);
    window.show(*holder_);
    return *holder_;
  }

  // Declared before holder_, so at the end of a test the box is destroyed first, while the window
  // still exists.
  TestWindow window{700, 900};
  std::unique_ptr<Gtk::Box> holder_;
};

TEST_F(ReportCardsTest, ConcentrationWarnsFromSixtyPerCent) {
  const auto l10n = currentL10n();
  // The two rates sit on either side of the limit: 60.0 must already warn and 59.9 must not.
  for (const auto& [pct, high] : {std::pair{60.0, true}, std::pair{59.9, false}}) {
    SCOPED_TRACE(pct);
    // The rate is passed in beside the amounts, not worked out from them. Both rounds pass 600 of
    // 1000, so only the rate can switch the warning and the bar's colour, and the amounts must
    // read the same both times.
    Gtk::Widget& card = show(concentrationCard(AsyncValue<SalesConcentration>::data({pct, 600, 1000})));
    Gtk::Widget* warning = findByName(card, "concentration-warning");
    EXPECT_EQ(warning != nullptr, high);
    if (warning) {
      EXPECT_EQ(widgettest::labelTextOf(card, "concentration-warning"),
                std::string(l10n->sDependenciaAltaDePocosProductosSiUnoDeja()));
    }
    const Argb expected = high ? reportAmber(ThemeBrightness::light) : themeColour("tertiary", ThemeBrightness::light);
    EXPECT_EQ(findAs<ChartHorizontalBar>(card, "concentration-bar")->colour(), expected);
    EXPECT_EQ(widgettest::countVisibleLabels(card, "Top 3 $600.00 of $1,000.00"), 1);
  }
}

TEST_F(ReportCardsTest, TheAssignmentBarTakesItsColourFromTheRateAndEachChipHasItsIcon) {
  const ThemeBrightness light = ThemeBrightness::light;
  // 25.0 still gets amber and 24.9 falls to the error colour, so the amber range includes its
  // lower edge.
  for (const auto& [rate, colour] :
       {std::pair{50.0, themeColour("tertiary", light)}, std::pair{25.0, reportAmber(light)},
        std::pair{24.9, themeColour("error", light)}}) {
    SCOPED_TRACE(rate);
    // Only the rate changes between rounds; the counts stay at 10 with a customer, 30 without, 40
    // together and 7 different customers.
    Gtk::Widget& card = show(customerStatsCard(AsyncValue<CustomerStats>::data({rate, 10, 30, 40, 7})));
    EXPECT_EQ(findAs<ChartHorizontalBar>(card, "customer-stats-bar")->colour(), colour);
    // The bar takes a share from 0 to 1, so a rate of 24.9 must arrive as 0.249.
    EXPECT_DOUBLE_EQ(findAs<ChartHorizontalBar>(card, "customer-stats-bar")->fraction(), rate / 100);
  }
  Gtk::Widget& card = show(customerStatsCard(AsyncValue<CustomerStats>::data({25, 10, 30, 40, 7})));
  struct Chip {
    const char* name;
    const char* icon;
    const char* tone;
    const char* count;
  };
  // The first field is the piece of the widget name that tells the chips apart: "with" leads to
  // customer-stats-chip-with and to its icon, customer-stats-chip-with-icon.
  for (const Chip& chip : {Chip{"with", "person", "primary", "10"}, Chip{"without", "person_off", "outline", "30"},
                           Chip{"unique", "people", "tertiary", "7"}}) {
    SCOPED_TRACE(chip.name);
    auto* icon = findAs<IconGlyph>(card, std::string("customer-stats-chip-") + chip.name + "-icon");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->codePoint(), reportIcon(chip.icon));
    EXPECT_EQ(icon->colour(), themeColour(chip.tone, ThemeBrightness::light));
    // Counted inside the chip alone, so the same digits elsewhere in the card can neither satisfy
    // nor spoil the check.
    EXPECT_EQ(
        widgettest::countVisibleLabels(*findByName(card, std::string("customer-stats-chip-") + chip.name), chip.count),
        1);
  }
  EXPECT_EQ(widgettest::countVisibleLabels(show(customerStatsCard(AsyncValue<CustomerStats>::data({}))), "0"), 0)
      << "a period without sales shows no card";
}

TEST_F(ReportCardsTest, DeadStockShowsTenAndCountsTheRest) {
  std::vector<DeadStockProduct> products;
  // Eleven products, P0 to P10, are one more than the list shows: P9 is the tenth and last
  // visible, P10 the first left out.
  for (int i = 0; i < 11; ++i) products.push_back({"", "P" + std::to_string(i), "p" + std::to_string(i), 1});
  Gtk::Widget& eleven = show(deadStockList(AsyncValue<std::vector<DeadStockProduct>>::data(products)));
  EXPECT_EQ(widgettest::countVisibleLabels(eleven, "P9"), 1);
  EXPECT_EQ(widgettest::countVisibleLabels(eleven, "P10"), 0);
  EXPECT_EQ(widgettest::labelTextOf(eleven, "dead-stock-more"), "+ 1 more products…");
  EXPECT_EQ(widgettest::countVisibleLabels(eleven, "11"), 1) << "the pill counts the whole list";
  // With exactly ten products nothing is left out, so the line must be missing altogether rather
  // than count zero.
  products.pop_back();
  EXPECT_EQ(
      findByName(show(deadStockList(AsyncValue<std::vector<DeadStockProduct>>::data(products))), "dead-stock-more"),
      nullptr);
}

TEST_F(ReportCardsTest, TopCustomersWearTrophiesThenNumbersWithBarsInTheirColours) {
  // Listed from the highest spending down; the last number is the money and the one before it the
  // purchases. Ana's 200 is the largest and sets the scale of the bars.
  const std::vector<TopCustomer> customers{
      {"a", "Ana", {}, 5, 200}, {"b", "Beto", {}, 3, 100}, {"c", "Caro", {}, 2, 50}, {"d", "Dani", {}, 1, 20}};
  Gtk::Widget& card = show(topCustomersList(AsyncValue<std::vector<TopCustomer>>::data(customers)));
  // In rank order, so index p gives the colour for both the trophy and the bar of that place.
  const std::vector<Argb> medals{0xFFFFC107, 0xFFBDBDBD, 0xFF8D6E63};
  for (std::size_t p = 0; p < 3; ++p) {
    auto* trophy = findAs<IconGlyph>(card, "top-customer-rank-" + std::to_string(p));
    ASSERT_NE(trophy, nullptr) << p;
    EXPECT_EQ(trophy->codePoint(), reportIcon("emoji_events"));
    EXPECT_EQ(trophy->colour(), medals[p]);
    EXPECT_EQ(findAs<ChartHorizontalBar>(card, "top-customer-bar-" + std::to_string(p))->colour(), medals[p]);
  }
  // The name top-customer-rank-3 exists for the fourth place too, but belongs to a text instead of
  // an icon. Names count from 0 and the text from 1, hence "4.".
  EXPECT_EQ(dynamic_cast<IconGlyph*>(findByName(card, "top-customer-rank-3")), nullptr);
  EXPECT_EQ(widgettest::labelTextOf(card, "top-customer-rank-3"), "4.");
  EXPECT_EQ(findAs<ChartHorizontalBar>(card, "top-customer-bar-3")->colour(),
            themeColour("primary", ThemeBrightness::light));
  // Beto's 100 against the top 200 gives half a bar.
  EXPECT_DOUBLE_EQ(findAs<ChartHorizontalBar>(card, "top-customer-bar-1")->fraction(), 0.5);
  EXPECT_EQ(widgettest::countVisibleLabels(card, "5 purchases"), 1);

  // When nobody has spent anything the largest amount is 0, and a plain division would be 0 by 0.
  // The bars must come out empty instead.
  Gtk::Widget& nothingSpent = show(
      topCustomersList(AsyncValue<std::vector<TopCustomer>>::data({{"a", "Ana", {}, 1, 0}, {"b", "Beto", {}, 1, 0}})));
  for (const char* bar : {"top-customer-bar-0", "top-customer-bar-1"})
    EXPECT_DOUBLE_EQ(findAs<ChartHorizontalBar>(nothingSpent, bar)->fraction(), 0) << bar;
}

TEST_F(ReportCardsTest, ReturnsShowEachReasonWithADotItsCountAndItsMoney) {
  // Declared before the database that lives in it, so the folder is the last of them to be
  // destroyed.
  testing::TemporaryFolder folder;
  auto database = std::make_shared<AppDatabase>(
      testing::steadyDatabaseOptions((folder.path() / "shop.sqlite").string()));
  // The override makes whatever reads databaseProvider through this container use the test's own
  // file.
  auto container =
      std::make_unique<ProviderContainer>(std::vector<Override>{databaseProvider.overrideWithValue(database)});
  // The base currency alone would not be enough: the tooltip checked further down depends on a
  // second currency being on file.
  for (const auto& [code, rate, base] : {std::tuple{"USD", 1.0, true}, std::tuple{"EUR", 1.1, false}}) {
    testing::runUntilComplete(database->currenciesDao().createCurrency(CurrenciesCompanion{
        .id = std::string(code), .code = code, .name = code, .exchangeRate = rate, .symbol = "$", .isBase = base}));
  }
  // The parts agree with the totals: 3 and 1 returns make 4, and 45 and 12.5 make 57.5.
  const ReturnsSummary summary{.byReason = {{3, ReturnReason::damaged, 45}, {1, ReturnReason::other, 12.5}},
                               .count = 4,
                               .totalReturns = 57.5};
  Gtk::Widget& card = show(returnsSummaryCard(*container, AsyncValue<ReturnsSummary>::data(summary)));
  const Argb error = themeColour("error", ThemeBrightness::light);
  struct Row {
    const char* label;
    const char* count;
    const char* total;
  };
  const Row rows[] = {{"Damaged product", "3 · ", "$45.00"}, {"Other", "1 · ", "$12.50"}};
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(i);
    const std::string name = "returns-reason-" + std::to_string(i);
    // Both rows expect the same colour, so the dot does not depend on the reason.
    EXPECT_EQ(findAs<LegendMark>(card, name + "-dot")->colour(), error);
    EXPECT_EQ(widgettest::labelTextOf(card, name + "-label"), rows[i].label);
    EXPECT_EQ(widgettest::labelTextOf(card, name + "-count"), rows[i].count);
    EXPECT_EQ(widgettest::labelTextOf(*findByName(card, name + "-total"), "currency-text-label"), rows[i].total);
    // The count stands right before the money, both at the row's end.
    EXPECT_LT(widgettest::allocationInWindow(*findByName(card, name + "-count")).get_x(),
              widgettest::allocationInWindow(*findByName(card, name + "-total")).get_x());
    // Measured from the label's left edge: the count must start over 100 pixels further right,
    // which a count placed directly after a short text such as "Other" would not reach.
    EXPECT_GT(widgettest::allocationInWindow(*findByName(card, name + "-count")).get_x(),
              widgettest::allocationInWindow(*findByName(card, name + "-label")).get_x() + 100);
  }
  Gtk::Widget* total = findByName(card, "returns-summary-total");
  EXPECT_EQ(widgettest::labelTextOf(*total, "currency-text-label"), "$57.50");
  // The tooltip may come after the card's first drawing, so the loop runs until it is there and
  // only then is its text read.
  EXPECT_TRUE(widgettest::runUntil([&] { return total->get_has_tooltip(); })) << "the currency details, with a second currency";
  EXPECT_EQ(total->get_tooltip_text(), std::string(currentL10n()->commonCurrencyDetails()));
  EXPECT_TRUE(findByName(card, "report-count-pill")->get_style_context()->has_class("error"));
  EXPECT_EQ(widgettest::labelTextOf(card, "report-count-pill"), "4");

  // An empty summary still draws the card, with a notice in place of the rows.
  EXPECT_NE(findByName(show(returnsSummaryCard(*container, AsyncValue<ReturnsSummary>::data({}))), "returns-none"),
            nullptr);
  // The order matters: the card was built on the container and the container holds the database,
  // so they go in that turn and the file is closed last.
  holder_.reset();
  container.reset();
  testing::runUntilComplete(database->close());
}

TEST(DonutChartGrowth, ANewDonutsSlicesGrowIntoPlaceOver150Ms) {
  auto clock = std::make_shared<testing::ManualClock>();
  DonutChartView donut(
      DonutChart{.slices = {{.key = "cash", .label = "Cash", .value = 3, .colour = 0xFF2E7D32}}, .total = 3}, clock);
  // The clock has not moved yet, so growth starts at exactly 0.
  EXPECT_EQ(donut.grown(), 0.0);
  // 80 of the 150 ms have passed, so the slice must be strictly between nothing and full.
  clock->advance(std::chrono::milliseconds(80));
  EXPECT_GT(donut.grown(), 0.0);
  EXPECT_LT(donut.grown(), 1.0);
  // Now 160 ms in total, past the end of the growth, which must stop at exactly 1 and not
  // overshoot.
  clock->advance(std::chrono::milliseconds(80));
  EXPECT_EQ(donut.grown(), 1.0);
}

}  // namespace
}  // namespace tarvex
