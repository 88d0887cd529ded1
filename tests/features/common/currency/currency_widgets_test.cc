// SPDX-License-Identifier: MIT
// The currency text, its equivalence pop-over and the rates card over a real
// database file, driven as a user would.
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/fixed.h>
#include <gtkmm/label.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "data/daos/currencies_dao.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "features/common/currency/currency_popover.h"
#include "features/common/currency/currency_rates_card.h"
#include "features/common/currency/currency_text.h"
#include "features/common/layout/transform_bin.h"
#include "features/common/theme/component_css.h"
#include "features/support/frame_wait.h"
#include "features/support/widget_harness.h"
#include "support/main_loop_runner.h"
#include "support/manual_clock.h"
#include "support/temporary_folder.h"
#include "support/steady_database.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using widgettest::allocationInWindow;
using widgettest::clickCentre;
using widgettest::findAs;
using widgettest::findByName;
using widgettest::runUntil;
using widgettest::TestWindow;

// Each test gets its own folder, database file, container and clock. The tests write currencies
// through the DAO, the widgets read them through the container, and time in the pop-over passes by
// clock->advance().
class CurrencyWidgetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setDefaultLocaleName("es");
    installAppTheme(ThemeBrightness::light);
    // The override gives the widgets the same database object that addCurrency writes to.
    container = std::make_unique<ProviderContainer>(std::vector<Override>{databaseProvider.overrideWithValue(database)});
  }
  void TearDown() override {
    // The container was given the database, so it goes before the database closes. close() is
    // asynchronous and is run to its end here, before the members are destroyed.
    container.reset();
    testing::runUntilComplete(database->close());
    clearDefaultLocaleName();
  }

  // A rate is the worth of one unit in the base currency: VES at 0.0025 with USD as base makes 100
  // USD come to 100 / 0.0025 = 40,000 VES. It returns once the row is written.
  void addCurrency(const std::string& code, const std::string& name, double rate, bool isBase) {
    testing::runUntilComplete(database->currenciesDao().createCurrency(CurrenciesCompanion{
        .id = code + "-id", .code = code, .name = name, .exchangeRate = rate, .symbol = code, .isBase = isBase}));
  }
  void twoCurrencies() {
    addCurrency("USD", "US Dollar", 1, true);
    addCurrency("VES", "Bolívar", 0.0025, false);
  }

  // A CurrencyText at (x, y) of a window of that size.
  struct Scene {
    // Destroyed in reverse: the text leaves the page and the page leaves the window while their
    // parents still exist.
    TestWindow window;
    Gtk::Fixed page;
    CurrencyText text;
    Scene(ProviderContainer& container, std::shared_ptr<Clock> clock, int width, int height, int x, int y)
        : window(width, height), text(container, 100, CurrencyText::Options{.prefix = "$", .showCode = true,
                                                                           .showHint = true, .clock = clock}) {
      page.put(text, x, y);
      window.show(page);
    }
    // Looks through the whole window, not just the text. Null means that no card is up, which the
    // tests use as proof of a dismissal.
    Gtk::Widget* card() { return findByName(window.window(), "currency-card"); }
  };

  // The text must already be clickable. The 200 ms carry the entrance to its end, and the layout
  // wait makes the card's allocation valid to measure.
  void open(Scene& scene) {
    clickCentre(scene.text);
    clock->advance(200ms);
    widgettest::waitForLayout(scene.window.window());
  }

  // Declared before the database, so the folder outlives the database object whose file lies in
  // it.
  testing::TemporaryFolder folder;
  std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>(
      testing::steadyDatabaseOptions((folder.path() / "shop.sqlite").string()));
  std::unique_ptr<ProviderContainer> container;
  std::shared_ptr<testing::ManualClock> clock = std::make_shared<testing::ManualClock>();
};

TEST_F(CurrencyWidgetsTest, AClickOpensTheCardWithTheConvertedRowsAboveTheTextNearTheBottom) {
  twoCurrencies();
  Scene scene(*container, clock, 1000, 800, 100, 680);
  // The currencies arrive asynchronously; a click before that would open nothing.
  ASSERT_TRUE(runUntil([&] { return scene.text.isClickable(); }));
  EXPECT_EQ(findAs<Gtk::Label>(scene.text, "currency-text-label")->get_text(), "$100.00 USD");
  EXPECT_EQ(scene.text.get_tooltip_text(), "Clic para detalles de monedas");

  open(scene);
  ASSERT_NE(scene.card(), nullptr);
  auto* popover = scene.text.lastPopover()->popover();
  ASSERT_NE(popover, nullptr);
  EXPECT_DOUBLE_EQ(popover->get_opacity(), 1.0);
  // The first value is false for a card above the text and true for one below; the last is the
  // horizontal shift. At y 680 of 800 less than 120 pixels remain below, so the card goes above,
  // unshifted.
  EXPECT_EQ(popover->placement(), (CurrencyPopoverPlacement{false, 360, 0}));
  EXPECT_EQ(findAs<Gtk::Label>(*scene.card(), "currency-card-amount")->get_text(), "100.00 USD");
  // The base currency is already the card's headline amount, so it gets no row of its own.
  EXPECT_EQ(findByName(*scene.card(), "currency-row-USD"), nullptr);
  auto* row = findByName(*scene.card(), "currency-row-VES");
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(findAs<Gtk::Label>(*row, "currency-row-amount")->get_text(), "40,000.00");

  const Gdk::Rectangle anchor = allocationInWindow(scene.text);
  const Gdk::Rectangle card = allocationInWindow(*scene.card());
  EXPECT_EQ(card.get_x(), anchor.get_x());
  // Measured from the real allocations: the card's bottom edge ends 6 pixels above the text.
  EXPECT_EQ(card.get_y() + card.get_height(), anchor.get_y() - 6);
  EXPECT_LE(card.get_width(), 280);
  widgettest::saveScreenshot(scene.window.window(), "currency_popover.png");

  // Above the text it grew from its bottom-left corner, the one at the text.
  auto* grow = dynamic_cast<TransformBin*>(scene.card()->get_parent());
  ASSERT_NE(grow, nullptr);
  EXPECT_EQ(std::pair(grow->originX(), grow->originY()), std::pair(0.0, 1.0));
  EXPECT_DOUBLE_EQ(popover->scale(), 1.0);

  widgettest::pressKey(scene.window.window(), GDK_KEY_Escape);
  EXPECT_TRUE(popover->isDismissing());
  // 60 ms is partway through the dismissal and the next 70 ms complete it, 130 in all, the step
  // the next test takes at once.
  clock->advance(60ms);
  EXPECT_GT(popover->scale(), 0.0);
  EXPECT_LT(popover->scale(), 1.0) << "shrinks towards the text as it goes";
  clock->advance(70ms);
  widgettest::pump();
  // The text still hands out its last entry after the card has gone, so the entry can be asked
  // whether it is inserted.
  EXPECT_FALSE(scene.text.lastPopover()->isInserted());
  EXPECT_EQ(scene.card(), nullptr);
}

TEST_F(CurrencyWidgetsTest, TheBackdropAndTheCloseButtonDismissAndTheCardKeepsOffTheRightEdge) {
  twoCurrencies();
  Scene scene(*container, clock, 1000, 800, 900, 100);
  ASSERT_TRUE(runUntil([&] { return scene.text.isClickable(); }));
  open(scene);
  ASSERT_NE(scene.card(), nullptr);
  // The text starts at 900 of 1000, so the card moves left by 188 to 712. A card 280 wide would
  // then end at 992, 8 pixels inside the window.
  EXPECT_EQ(scene.text.lastPopover()->popover()->placement(), (CurrencyPopoverPlacement{true, 360, -188}));
  EXPECT_EQ(dynamic_cast<TransformBin*>(scene.card()->get_parent())->originY(), 0.0) << "below: from its top";
  EXPECT_EQ(allocationInWindow(*scene.card()).get_x(), 900 - 188);
  EXPECT_EQ(allocationInWindow(*scene.card()).get_y(), allocationInWindow(scene.text).get_y() + scene.text.get_allocated_height() + 6);

  clickCentre(*findByName(scene.window.window(), "currency-popover-barrier"));
  clock->advance(130ms);
  widgettest::pump();
  EXPECT_EQ(scene.card(), nullptr);

  // Opening again also shows that a dismissal leaves the text ready for the next click.
  open(scene);
  ASSERT_NE(scene.card(), nullptr);
  clickCentre(*findByName(*scene.card(), "currency-card-close"));
  clock->advance(130ms);
  widgettest::pump();
  EXPECT_EQ(scene.card(), nullptr);

  // An opener may remove its pop-over itself, also after it went.
  open(scene);
  // Holding the entry keeps it usable after its removal. remove() needs no clock step, unlike a
  // dismissal, and a second call must do nothing.
  auto entry = scene.text.lastPopover();
  entry->remove();
  widgettest::pump();
  EXPECT_EQ(scene.card(), nullptr);
  entry->remove();
}

TEST_F(CurrencyWidgetsTest, WithOnlyTheBaseCurrencyTheAmountIsPlainText) {
  addCurrency("EUR", "Euro", 1, true);
  Scene scene(*container, clock, 600, 400, 100, 100);
  // isClickable() stays false here, so the wait is for the base code. Without it the checks below
  // could pass merely because nothing had loaded.
  ASSERT_TRUE(runUntil([&] { return scene.text.baseCode() == "EUR"; }));
  widgettest::pump();
  EXPECT_FALSE(scene.text.isClickable());
  EXPECT_EQ(findAs<Gtk::Label>(scene.text, "currency-text-label")->get_text(), "$100.00 EUR");
  EXPECT_FALSE(scene.text.get_has_tooltip());
  clickCentre(scene.text);
  // As much time as open() gives, so a card that was wrongly opened would be up by now.
  clock->advance(200ms);
  EXPECT_EQ(scene.card(), nullptr);
  EXPECT_EQ(scene.text.lastPopover(), nullptr);
}

TEST_F(CurrencyWidgetsTest, TheRatesCardFollowsTheCurrenciesTable) {
  addCurrency("USD", "US Dollar", 1, true);
  TestWindow window(420, 400);
  Gtk::Box page(Gtk::ORIENTATION_VERTICAL);
  page.set_border_width(16);
  CurrencyRatesCard card(*container);
  page.pack_start(card, Gtk::PACK_SHRINK);
  window.show(page);
  widgettest::pump();
  EXPECT_FALSE(card.get_visible()) << "one currency shows nothing";

  // The card is already built, so this row can only reach it through its watch on the table.
  addCurrency("VES", "Bolívar", 0.0025, false);
  ASSERT_TRUE(runUntil([&] { return card.get_visible(); }));
  EXPECT_EQ(findAs<Gtk::Label>(card, "currency-rates-base")->get_text(), "Base: USD");
  // The two figures are reciprocals: 1 / 0.0025 = 400 VES for one USD. Trailing zeros are dropped.
  EXPECT_EQ(findAs<Gtk::Label>(card, "currency-rate-VES-per-base")->get_text(), "400 VES");
  EXPECT_EQ(findAs<Gtk::Label>(card, "currency-rate-VES-in-base")->get_text(), "0.0025 USD");

  addCurrency("BRL", "Real", 4, false);
  // The card is visible already, so only the new row's own label tells that the change has
  // arrived.
  ASSERT_TRUE(runUntil([&] { return findByName(card, "currency-rate-BRL-code") != nullptr; }));
  EXPECT_EQ(findAs<Gtk::Label>(card, "currency-rate-BRL-per-base")->get_text(), "0.25 BRL");
  EXPECT_EQ(findAs<Gtk::Label>(card, "currency-rate-BRL-in-base")->get_text(), "4 USD");
  widgettest::waitForLayout(window.window());
  widgettest::saveScreenshot(window.window(), "currency_rates_card.png");

  // Narrower than 260: the base's pill goes under the title.
  auto* pill = findByName(card, "currency-rates-base");
  const int wideTop = allocationInWindow(*pill).get_y();
  // The page's border takes 16 on each side: 420 left the card 388 pixels, 270 leaves it 238,
  // which is under the limit.
  window.resize(270, 400);
  // A resize takes effect later, so each try lays out again. Asking for over 15 pixels tells a
  // move to a new line from a small shift.
  ASSERT_TRUE(runUntil([&] {
    widgettest::waitForLayout(window.window());
    return allocationInWindow(*pill).get_y() > wideTop + 15;
  }));
  EXPECT_EQ(allocationInWindow(*pill).get_x() + pill->get_allocated_width(),
            allocationInWindow(card).get_x() + card.get_allocated_width() - 1 - 16);  // border, padding
}

}  // namespace
}  // namespace tarvex
