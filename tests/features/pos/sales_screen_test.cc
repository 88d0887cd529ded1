// SPDX-License-Identifier: MIT
// The payment dialog, the sales screen at its three widths and the cart
// sheet in real windows over a real database file with an open working turn,
// driven as a cashier would.
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/checkbutton.h>
#include <gtkmm/combobox.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/async/spawn.h"
#include "core/l10n/app_localizations.h"
#include "data/daos/sales_dao.h"
#include "data/tables/currencies.h"
#include "features/common/theme/component_css.h"
#include "core/printing/print_service.h"
#include "features/pos/payment_dialog.h"
#include "features/pos/sales_screen.h"
#include "features/support/display_pointer.h"
#include "features/support/frame_wait.h"
#include "features/support/recording_printer.h"
#include "features/support/snackbar_test_clock.h"
#include "features/support/usable_wait.h"
#include "features/support/widget_harness.h"
#include "presentation/pos/cart_fixture.h"
#include "repositories/payment_methods/payment_method_repository_provider.h"

namespace tarvex {
namespace {

using widgettest::clickCentre;
using widgettest::findAs;
using widgettest::findByName;
using widgettest::isShown;
using widgettest::TestWindow;

// Shared ground for the payment dialog and screen tests. GoogleTest builds a new object for each
// test, so `confirmed` starts empty and the printer is a new one. Waiting helpers (`shown`,
// `confirm`) and helpers that look only once (`visible`, `changeText`) sit side by side: whatever
// changes some time after an action needs a wait around the latter.
class SalesScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Installed anew before each test, so a test that stops while the dark theme is on does not
    // pass it to the next one.
    installAppTheme(ThemeBrightness::light);
    testing::runUntilComplete(fx.database->currencies().insert(CurrenciesCompanion::insert(
        "USD", "US Dollar", {.id = std::string("usd"), .exchangeRate = 1.0, .symbol = std::string("$"),
                             .isBase = true})));
    // The rate is the worth of one unit in the base currency: at 120, a total of 1200 USD is paid
    // with 10.00 ARS.
    testing::runUntilComplete(fx.database->currencies().insert(CurrenciesCompanion::insert(
        "ARS", "Peso", {.id = std::string("ars"), .exchangeRate = 120.0, .symbol = std::string("AR$"),
                        .isBase = false})));
    // These prices are behind the totals expected below: two "cafe" and one "pan" make 2 × 12.50 +
    // 3 = 28.00.
    fx.addProduct("cafe", 12.5, 20);
    fx.addProduct("pan", 3, 20);
    fx.signIn("ana", UserRole::admin);
  }

  // Finds a payment method's id by the label it is stored under, so the tests need not know the
  // ids. The labels must match exactly.
  std::string methodId(const std::string& label) {
    auto methods = testing::runUntilComplete(fx.container->read(paymentMethodRepositoryProvider)->getAll());
    for (const PaymentMethodModel& m : methods)
      if (m.label == label) return m.id;
    // ADD_FAILURE marks the test as failed without leaving the function, which ASSERT could not do
    // here because a value is returned. The test then goes on with an empty id.
    ADD_FAILURE() << "no method " << label;
    return {};
  }

  void screenshot(TestWindow& window, const std::string& file) {
    // Layout has to settle first, or the picture could catch a window that was just resized or
    // restyled.
    widgettest::waitForLayout(window.window());
    widgettest::saveScreenshot(window.window(), file);
  }

  /// Shown and laid out: a widget is mapped a frame before it has its size.
  /// Found afresh on every round: a rebuilt part replaces its widgets.
  Gtk::Widget& shown(TestWindow& window, const std::string& name) {
    // Kept outside the lambda so that the last round's find is still at hand after the wait. The
    // wait's own result is not used; the check below decides.
    Gtk::Widget* widget = nullptr;
    widgettest::runUntil([&] {
      widget = findByName(window.overlay(), name);
      return widget != nullptr && isShown(*widget) && widget->get_allocated_width() > 1;
    });
    // A reference cannot say "not found", so a timeout ends in an exception, which GoogleTest
    // reports as the test's failure with the widget's name. Use the returned reference soon: a
    // rebuild of that part of the screen puts another widget in its place.
    if (widget == nullptr || !isShown(*widget)) throw std::runtime_error(name + " never showed");
    return *widget;
  }

  bool visible(TestWindow& window, const std::string& name) {
    // Looks once, without waiting. A widget that does not exist and one that is hidden both give
    // false; where the difference matters the tests compare `findByName` with nullptr.
    Gtk::Widget* widget = findByName(window.overlay(), name);
    return widget && isShown(*widget);
  }

  /// Opens the dialog for `total`; the confirmations land in `confirmed`,
  /// answered with `answer`.
  void openDialog(TestWindow& window, Gtk::Widget& context, double total, bool answer) {
    // The callback runs after this method has returned, so it holds `answer` by value. It also
    // holds `this`, to reach `confirmed`.
    spawn(showPaymentDialog(context, *fx.container, total,
                            [this, answer](PaymentConfirmation payment, std::function<void()> close) {
                              // Recorded before the answer is looked at, so a refused payment can
                              // be checked too.
                              confirmed.push_back(payment);
                              // Only an accepted payment closes the dialog. With `answer` false
                              // nothing is closed here, and the test sees what the dialog does
                              // after a refusal.
                              if (answer) close();
                              return readyTask(answer);
                            }));
    // Returning only when the confirm button is laid out lets callers look up the dialog's other
    // widgets at once.
    shown(window, "payment-confirm");
  }

  std::string changeText(TestWindow& window) {
    // Two lookups, because the inner label's name is shared with other amounts, such as the cart's
    // total. The change widget must exist, though it may be hidden, so call this only while the
    // dialog is open with an amount to pay.
    return widgettest::labelTextOf(*findByName(window.overlay(), "payment-change-amount"), "currency-text-label");
  }

  void confirm(TestWindow& window) {
    auto* button = dynamic_cast<Gtk::Button*>(&shown(window, "payment-confirm"));
    // A GTK button that is not sensitive ignores clicks, so the click waits for it. A failed
    // ASSERT leaves only this helper, without clicking; the calling test goes on and fails at its
    // own wait for the outcome.
    ASSERT_TRUE(widgettest::runUntil([&] { return button->get_sensitive(); })) << "confirm stays unusable";
    clickCentre(*button);
  }

  // Must stay above the member that follows: members are initialised in the order they are
  // declared, and the next initialiser copies this pointer. Both then share one printer, so a test
  // can change it or read its jobs while the application uses it.
  std::shared_ptr<widgettest::RecordingPrinter> printer = std::make_shared<widgettest::RecordingPrinter>();
  testing::CartFixture fx{true, {printServiceProvider.overrideWithValue(std::shared_ptr<PrintService>(printer))}};
  // The payments handed to the callback of `openDialog`, in order of arrival, refused ones
  // included.
  std::vector<PaymentConfirmation> confirmed;
};

// Walks a cash payment of 100 from one cent short to an accepted 120.50 with its change.
TEST_F(SalesScreenTest, PaymentDialogCashWithChange) {
  TestWindow window(900, 800);
  Gtk::Box page;
  window.show(page);
  openDialog(window, page, 100, true);
  EXPECT_EQ(findAs<Gtk::ComboBox>(window.overlay(), "payment-method")->get_active_id(), methodId("Efectivo"));
  // One cent short: 99.99 - 100 = -0.01. The confirm button is unusable and the error shows, yet
  // the change is still worked out, with its sign.
  widgettest::typeInto(window.window(), "payment-amount", "99.99");
  EXPECT_FALSE(findAs<Gtk::Button>(window.overlay(), "payment-confirm")->get_sensitive());
  EXPECT_TRUE(visible(window, "payment-amount-error"));
  EXPECT_EQ(changeText(window), "USD: -0.01");
  // The third decimal is not taken: "120.505" stays in the field as "120.50", and the change is
  // 120.50 - 100 = 20.50.
  widgettest::typeInto(window.window(), "payment-amount", "120.505");
  EXPECT_EQ(findAs<Gtk::Entry>(window.overlay(), "payment-amount")->get_text(), "120.50");
  EXPECT_TRUE(visible(window, "payment-change"));
  EXPECT_EQ(changeText(window), "USD: 20.50");
  EXPECT_FALSE(visible(window, "payment-amount-error"));
  screenshot(window, "payment_dialog.png");
  installAppTheme(ThemeBrightness::dark);
  screenshot(window, "payment_dialog_dark.png");
  // Light again before going on, so that the rest of the test runs under the theme it began with.
  installAppTheme(ThemeBrightness::light);
  confirm(window);
  // Waits for both the callback and the dialog's end. Being an ASSERT, it also keeps
  // `confirmed[0]` below from being read while the list is empty.
  ASSERT_TRUE(widgettest::runUntil([&] { return !confirmed.empty() && !visible(window, "payment-dialog"); }));
  EXPECT_EQ(confirmed[0].method, methodId("Efectivo"));
  EXPECT_DOUBLE_EQ(confirmed[0].amountPaid, 120.5);
  EXPECT_DOUBLE_EQ(confirmed[0].change, 20.5);
  EXPECT_EQ(confirmed[0].currencyId, "usd");
  EXPECT_TRUE(confirmed[0].printTicket);
}

// The first frame shows the chosen method's part alone: for cash the amount
// and no change or error before a key, for a card the reference without its
// error; never the warning of a till without methods.
TEST_F(SalesScreenTest, PaymentDialogFirstFrameShowsOnlyTheChosenMethodsPart) {
  TestWindow window(900, 800);
  Gtk::Box page;
  window.show(page);
  openDialog(window, page, 5.5, true);
  // The checks that follow are about what must not be there, so they wait for a finished layout;
  // looking earlier, they could pass merely because nothing had been drawn yet.
  widgettest::waitForLayout(window.window());
  EXPECT_EQ(findAs<Gtk::ComboBox>(window.overlay(), "payment-method")->get_active_id(), methodId("Efectivo"));
  EXPECT_TRUE(visible(window, "payment-amount"));
  for (const char* hidden : {"payment-no-methods", "payment-evidence", "payment-change", "payment-amount-error"})
    EXPECT_FALSE(visible(window, hidden)) << hidden;
  screenshot(window, "payment_dialog_first_frame_cash.png");
  // 5 of 5.50 is short by 0.50: the error shows and the change stays hidden. The one-cent
  // shortfall below behaves differently.
  widgettest::typeInto(window.window(), "payment-amount", "5");
  EXPECT_TRUE(visible(window, "payment-amount-error")) << "short by 0.50";
  EXPECT_FALSE(visible(window, "payment-change"));
  // 5.49 of 5.50 is short by a single cent, and here the change does show, as -0.01. The "short"
  // style class is what sets it apart from money to hand back.
  widgettest::typeInto(window.window(), "payment-amount", "5.49");
  ASSERT_TRUE(visible(window, "payment-change"));
  EXPECT_EQ(changeText(window), "USD: -0.01");
  EXPECT_TRUE(findByName(window.overlay(), "payment-change")->get_style_context()->has_class("short"))
      << "a change below zero is not shown as money to give";
  // 6 - 5.50 leaves 0.50 to give back, so the class has to go again: it follows the amount and
  // does not stick once set.
  widgettest::typeInto(window.window(), "payment-amount", "6");
  EXPECT_FALSE(findByName(window.overlay(), "payment-change")->get_style_context()->has_class("short"));
  clickCentre(shown(window, "payment-cancel"));
  clickCentre(shown(window, "discard-confirm"));  // typed: the dialog asks first
  // The first dialog must be gone before the second opens. Both use the same widget names, and a
  // lookup could otherwise find the old one.
  ASSERT_TRUE(widgettest::runUntil([&] { return findByName(window.overlay(), "payment-dialog") == nullptr; }));

  // A second, untouched dialog, so that the card's part is seen without anything typed for cash
  // before it.
  openDialog(window, page, 5.5, true);
  findAs<Gtk::ComboBox>(window.overlay(), "payment-method")->set_active_id(methodId("Tarjeta"));
  shown(window, "payment-evidence");
  widgettest::waitForLayout(window.window());
  for (const char* hidden : {"payment-no-methods", "payment-amount", "payment-change", "payment-evidence-error"})
    EXPECT_FALSE(visible(window, hidden)) << hidden;
  screenshot(window, "payment_dialog_first_frame_card.png");
}

TEST_F(SalesScreenTest, PaymentDialogSecondCurrencyAndARefusedCallbackKeepsItOpen) {
  TestWindow window(900, 800);
  Gtk::Box page;
  window.show(page);
  // The `false` makes the callback refuse, which the end of this test depends on.
  openDialog(window, page, 1200, false);
  findAs<Gtk::ComboBoxText>(window.overlay(), "payment-currency")->set_active_id("ars");
  auto* fill = dynamic_cast<Gtk::Button*>(&shown(window, "payment-fill-total"));
  // The button offers the total in the chosen currency: 1200 / 120 = 10.00.
  EXPECT_EQ(std::string(fill->get_label()), "AR$ 10.00");
  clickCentre(*fill);
  EXPECT_EQ(findAs<Gtk::Entry>(window.overlay(), "payment-amount")->get_text(), "10.00");
  // The ticket is ticked by default, so this one click unticks it, and `printTicket` is expected
  // to be false below.
  clickCentre(shown(window, "payment-print-ticket"));
  confirm(window);
  // Waits for the callback alone; after a refusal the dialog is not going to disappear.
  ASSERT_TRUE(widgettest::runUntil([&] { return !confirmed.empty(); }));
  EXPECT_EQ(confirmed[0].currencyId, "ars");
  EXPECT_DOUBLE_EQ(confirmed[0].exchangeRate, 120);
  // The amount paid is reported in the base currency, not as typed: 10.00 × 120 = 1200. The
  // currency and its rate travel with it.
  EXPECT_DOUBLE_EQ(confirmed[0].amountPaid, 1200);
  EXPECT_FALSE(confirmed[0].printTicket);
  // Refused: still open, as typed, and usable again.
  EXPECT_TRUE(widgettest::runUntil([&] { return findAs<Gtk::Button>(window.overlay(), "payment-confirm")->get_sensitive(); }));
  EXPECT_TRUE(visible(window, "payment-dialog"));
  EXPECT_EQ(findAs<Gtk::Entry>(window.overlay(), "payment-amount")->get_text(), "10.00");
  // The confirmation took what was typed as the baseline: Cancel closes at once.
  clickCentre(shown(window, "payment-cancel"));
  EXPECT_TRUE(widgettest::runUntil([&] { return findByName(window.overlay(), "payment-dialog") == nullptr; }));
}

TEST_F(SalesScreenTest, PaymentDialogRefusesAnInvalidRate) {
  // Stored before the dialog opens so that the currency is there to be chosen. With a rate of 0
  // the total cannot be converted, as that would divide by it.
  testing::runUntilComplete(fx.database->currencies().insert(CurrenciesCompanion::insert(
      "BAD", "Broken", {.id = std::string("bad"), .exchangeRate = 0.0, .symbol = std::string("B"), .isBase = false})));
  TestWindow window(900, 800);
  Gtk::Box page;
  window.show(page);
  openDialog(window, page, 50, true);
  findAs<Gtk::ComboBoxText>(window.overlay(), "payment-currency")->set_active_id("bad");
  Gtk::Widget& message = shown(window, "payment-message");
  EXPECT_EQ(widgettest::labelTextOf(message, "payment-message"),
            std::string(currentL10n()->sLaTasaDeCambioDeLaMonedaSeleccionada()));
  // The confirm button is hidden here, not merely unusable as with a short amount; Cancel remains
  // as the way out.
  EXPECT_FALSE(visible(window, "payment-confirm"));
  EXPECT_TRUE(visible(window, "payment-cancel"));
}

TEST_F(SalesScreenTest, PaymentDialogCardNeedsAReference) {
  TestWindow window(900, 800);
  Gtk::Box page;
  window.show(page);
  openDialog(window, page, 45.25, true);
  findAs<Gtk::ComboBox>(window.overlay(), "payment-method")->set_active_id(methodId("Tarjeta"));
  shown(window, "payment-evidence");
  // A card pays the exact total, so there is no amount to type. The 45.25 and the change of 0
  // checked at the end come from the total itself.
  EXPECT_FALSE(visible(window, "payment-amount"));
  // Unusable until a reference is typed.
  EXPECT_FALSE(findAs<Gtk::Button>(window.overlay(), "payment-confirm")->get_sensitive());
  widgettest::typeInto(window.window(), "payment-evidence", "TX-881");
  // Typed but not confirmed: Cancel asks first, and keeping on leaves it all.
  clickCentre(shown(window, "payment-cancel"));
  clickCentre(shown(window, "discard-keep-editing"));
  // The question has to be gone before the dialog beneath it is used again.
  ASSERT_TRUE(widgettest::runUntil([&] { return findByName(window.overlay(), "discard-keep-editing") == nullptr; }));
  EXPECT_EQ(findAs<Gtk::Entry>(window.overlay(), "payment-evidence")->get_text(), "TX-881");
  confirm(window);
  ASSERT_TRUE(widgettest::runUntil([&] { return !confirmed.empty(); }));
  EXPECT_EQ(confirmed[0].method, methodId("Tarjeta"));
  EXPECT_DOUBLE_EQ(confirmed[0].amountPaid, 45.25);
  EXPECT_DOUBLE_EQ(confirmed[0].change, 0);
  EXPECT_EQ(confirmed[0].evidence, "TX-881");
}

/// The total the cart panel's footer shows.
std::string cartTotalOf(TestWindow& window) {
  // A missing label gives a readable text instead of a crash. Callers poll this while the panel
  // may be rebuilding, and the text also serves as their failure message.
  Gtk::Widget* amount = findByName(window.overlay(), "cart-footer-total-amount");
  return amount == nullptr ? "<no total>" : widgettest::labelTextOf(*amount, "currency-text-label");
}

// Adds a cart with two lines, worth 28.00, to the base fixture. The tests act on the screen and
// check the cart through `cart`, or act on `cart` and check the screen.
class SalesScreenWithCart : public SalesScreenTest {
 protected:
  void SetUp() override {
    // The base comes first: the products, the currencies and the signed-in user must exist before
    // a cart is opened and filled.
    SalesScreenTest::SetUp();
    cart = fx.openCart();
    // Adding "cafe" twice gives one line with quantity 2, not two lines. With "pan" that makes the
    // two lines waited for below.
    testing::runUntilComplete(cart->addToCart(fx.product("cafe")));
    testing::runUntilComplete(cart->addToCart(fx.product("cafe")));
    testing::runUntilComplete(cart->addToCart(fx.product("pan")));
    fx.waitFor(*cart, [](const CartStateViewModel& s) { return s.activeInstance().items.size() == 2; }, "two lines");
  }

  std::unique_ptr<SalesScreen> makeScreen() {
    // A screen whose checkout only records the sale and answers at once with a fixed id, so
    // nothing is stored. The lambda holds `this`, so the screen must not outlive the fixture; as a
    // local of the test it is destroyed first. Tests that need a stored sale build `SalesScreen`
    // without options instead.
    return std::make_unique<SalesScreen>(
        *fx.container, SalesScreen::Options{.checkout = [this](ProviderContainer&, SalePayment sale) {
          sales.push_back(sale);
          return readyTask(std::optional<std::string>("sale-1"));
        }});
  }

  std::shared_ptr<CartNotifier> cart;
  std::vector<SalePayment> sales;
};

// One window is taken from wide to medium to narrow, so the changes between layouts are tested
// along with the layouts themselves.
TEST_F(SalesScreenWithCart, ThreeWidthsPlaceTheCartPanel) {
  TestWindow window(1280, 800);
  auto screen = makeScreen();
  window.show(*screen);
  shown(window, "cart-panel");
  EXPECT_EQ(screen->widthClass(), SalesWidthClass::wide);
  EXPECT_FALSE(visible(window, "sales-cart-fab"));
  EXPECT_FALSE(visible(window, "sales-bottom-bar"));
  // Polled, because the total may reach the label after the panel is already showing.
  EXPECT_TRUE(widgettest::runUntil([&] { return cartTotalOf(window) == "28.00 USD"; })) << cartTotalOf(window);
  screenshot(window, "sales_screen_wide.png");

  window.resize(800, 800);
  shown(window, "sales-cart-fab");
  EXPECT_EQ(screen->widthClass(), SalesWidthClass::medium);
  // In the medium layout the panel stays away until the floating button asks for it.
  EXPECT_FALSE(visible(window, "cart-panel"));
  clickCentre(shown(window, "sales-cart-fab"));
  Gtk::Widget& panel = shown(window, "cart-panel");
  EXPECT_TRUE(visible(window, "sales-scrim"));
  // Waits for the full 400 pixels, since the panel may be shown before it has its final width.
  EXPECT_TRUE(widgettest::runUntil([&] { return widgettest::allocationInWindow(panel).get_width() == 400; }))
      << widgettest::allocationInWindow(panel).get_width();
  EXPECT_TRUE(visible(window, "cart-header-close"));
  screenshot(window, "sales_screen_medium.png");
  // The panel lies over the scrim's right part: a tap on its left side.
  Gtk::Widget& scrim = shown(window, "sales-scrim");
  // Eight pixels from the left edge. The panel takes 400 of the window's 800 pixels, so the
  // scrim's centre would lie right at the panel's edge and a click there could miss the scrim.
  widgettest::clickAt(scrim, 8, scrim.get_allocated_height() / 2.0);
  EXPECT_TRUE(widgettest::runUntil([&] { return !visible(window, "cart-panel"); }));
  EXPECT_FALSE(screen->panelShown());

  window.resize(420, 800);
  shown(window, "pos-mobile-cart-action");
  EXPECT_EQ(screen->widthClass(), SalesWidthClass::narrow);
  EXPECT_FALSE(visible(window, "sales-cart-fab"));
  EXPECT_FALSE(visible(window, "cart-panel"));
  // The narrow bar and the sheet show the bare number, without the currency code that the panel's
  // footer adds.
  EXPECT_EQ(widgettest::labelTextOf(window.overlay(), "pos-mobile-cart-total"), "28.00");
  screenshot(window, "sales_screen_narrow.png");

  clickCentre(shown(window, "pos-mobile-cart-action"));
  shown(window, "sales-cart-sheet");
  EXPECT_EQ(widgettest::labelTextOf(window.overlay(), "sales-sheet-total"), "28.00");
  EXPECT_TRUE(visible(window, "sales-sheet-print"));
  // The cart's own header (customer, discount) and each line's fire timing and note.
  EXPECT_TRUE(visible(window, "cart-header-discount"));
  EXPECT_TRUE(visible(window, "sales-sheet-line-0-strategy"));
  EXPECT_TRUE(visible(window, "sales-sheet-line-1-note"));
  screenshot(window, "cart_sheet.png");
  // A unit more from the sheet shows at once; emptying it shows the empty view.
  clickCentre(shown(window, "sales-sheet-line-plus-1"));
  EXPECT_TRUE(widgettest::runUntil([&] { return widgettest::labelTextOf(window.overlay(), "sales-sheet-total") == "31.00"; }));
  clickCentre(shown(window, "sales-sheet-clear"));
  clickCentre(shown(window, "binary-positive"));
  shown(window, "sales-sheet-continue");
  // The empty view's own button dismisses the sheet as well.
  clickCentre(shown(window, "sales-sheet-continue"));
  EXPECT_TRUE(widgettest::runUntil([&] { return !visible(window, "sales-cart-sheet"); }));
  // Escape dismisses it too.
  clickCentre(shown(window, "pos-mobile-cart-action"));
  shown(window, "sales-cart-sheet");
  widgettest::pressKey(window.window(), GDK_KEY_Escape);
  EXPECT_TRUE(widgettest::runUntil([&] { return !visible(window, "sales-cart-sheet"); }));
}

TEST_F(SalesScreenWithCart, AddingAndSwitchingCartTabs) {
  TestWindow window(1280, 800);
  auto screen = makeScreen();
  window.show(*screen);
  shown(window, "sales-tab-0");
  EXPECT_FALSE(visible(window, "sales-tab-1"));
  clickCentre(shown(window, "sales-tab-add"));
  shown(window, "sales-new-tab-name");
  // Without the spaces around it the name is a single letter, which the form refuses.
  widgettest::typeInto(window.window(), "sales-new-tab-name", " a ");
  clickCentre(shown(window, "sales-new-tab-create"));
  EXPECT_TRUE(visible(window, "sales-new-tab-name"));  // too short: refused, still open
  // The spaces are trimmed here too: the tab's label must read "Mesa 4".
  widgettest::typeInto(window.window(), "sales-new-tab-name", "  Mesa 4 ");
  clickCentre(shown(window, "sales-new-tab-create"));
  shown(window, "sales-tab-1");
  EXPECT_TRUE(widgettest::runUntil([&] { return widgettest::labelTextOf(window.overlay(), "sales-tab-label-1") == "Mesa 4"; }));
  // The new cart is the active one and empty.
  fx.waitFor(*cart, [](const CartStateViewModel& s) { return s.instances.size() == 2 && s.activeInstanceIndex == 1; },
             "the new cart active");
  EXPECT_TRUE(widgettest::runUntil([&] { return cartTotalOf(window) == "0.00 USD"; }));

  // Going back must bring the first cart's 28.00 again: switching tabs keeps the lines of the cart
  // that was left.
  clickCentre(shown(window, "sales-tab-0"));
  fx.waitFor(*cart, [](const CartStateViewModel& s) { return s.activeInstanceIndex == 0; }, "back to the first cart");
  EXPECT_TRUE(widgettest::runUntil([&] { return cartTotalOf(window) == "28.00 USD"; }));
}

TEST_F(SalesScreenWithCart, PayingThroughTheDialogStoresTheSaleAndEmptiesTheCart) {
  TestWindow window(1280, 800);
  // No options are given, so paying runs the real path down to the database, which is read back
  // below.
  SalesScreen screen(*fx.container);  // the cart's own checkout
  window.show(screen);
  // The pay button may not be usable yet when the screen has just appeared, so the click waits for
  // it.
  widgettest::clickWhenUsable(window.overlay(), "cart-footer-pay");
  shown(window, "payment-amount");
  widgettest::typeInto(window.window(), "payment-amount", "30");
  clickCentre(shown(window, "payment-print-ticket"));
  confirm(window);
  ASSERT_TRUE(widgettest::runUntil([&] { return !visible(window, "payment-dialog"); }))
      << (fx.messages.empty() ? std::string("no message") : fx.messages.back());
  EXPECT_TRUE(widgettest::runUntil(
      [&] { return widgettest::countVisibleLabels(window.overlay(), "Payment processed successfully") > 0; }));
  fx.waitFor(*cart, [](const CartStateViewModel& s) { return s.activeInstance().items.empty(); }, "the emptied cart");
  EXPECT_TRUE(widgettest::runUntil([&] { return cartTotalOf(window) == "0.00 USD"; }));
  const std::vector<TransactionItem> stored = testing::runUntilComplete(fx.database->salesDao().getTransactions());
  // An ASSERT, because the checks below index the first sale. Paying 30 for 28 must store a change
  // of 2.
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_DOUBLE_EQ(stored[0].sale.total, 28);
  EXPECT_DOUBLE_EQ(stored[0].sale.amountPaid, 30);
  EXPECT_DOUBLE_EQ(stored[0].sale.change, 2);
  EXPECT_EQ(stored[0].sale.currencyId, "usd");
  // `front()` on an empty list is not reached: GoogleTest evaluates the streamed message only when
  // the check fails, and then there is a message to show.
  EXPECT_TRUE(fx.messages.empty()) << fx.messages.front();
  EXPECT_TRUE(printer->jobs.empty());  // the ticket was not asked for
}

TEST_F(SalesScreenWithCart, APaymentWithTheTicketChosenPrintsTheSaleTicket) {
  TestWindow window(1280, 800);
  SalesScreen screen(*fx.container);
  window.show(screen);
  widgettest::clickWhenUsable(window.overlay(), "cart-footer-pay");
  // Fills in exactly 28, hence the change of 0 below. The ticket option is left as it comes,
  // ticked.
  clickCentre(shown(window, "payment-fill-total"));
  confirm(window);
  ASSERT_TRUE(widgettest::runUntil([&] { return !printer->jobs.empty(); }))
      << (fx.messages.empty() ? std::string("no message") : fx.messages.back());
  const std::vector<TransactionItem> stored = testing::runUntilComplete(fx.database->salesDao().getTransactions());
  ASSERT_EQ(stored.size(), 1u);
  // The job is named after the stored sale's id, which ties the printed ticket to this very sale.
  EXPECT_EQ(printer->jobNames(), std::vector<std::string>{"ticket_" + stored[0].sale.id});
  EXPECT_DOUBLE_EQ(stored[0].sale.change, 0);
}

TEST_F(SalesScreenWithCart, WithoutAPrinterTheTicketSaysSoOnceUntilAPrinterAppears) {
  widgettest::SnackbarTestClock snackbars;
  printer->direct = true;  // a print server with no printer
  TestWindow window(1280, 800);
  SalesScreen screen(*fx.container);
  window.show(screen);
  const std::string noPrinter(currentL10n()->sNoHayImpresorasDisponibles());
  // Counts the messages now on the shared stack that contain the text. It searches within each
  // message, so other words around the text do not matter.
  const auto toldNoPrinter = [&] {
    int told = 0;
    for (const auto& item : SnackbarStack::shared().items())
      if (item->snackbar.message.find(noPrinter) != std::string::npos) ++told;
    return told;
  };
  // Counts the sales made so far. Inside this test it hides the fixture's member of the same name.
  int sales = 0;
  // One complete sale through the dialog. An ASSERT in here leaves only the lambda, not the test.
  const auto sell = [&] {
    // The first sale uses the cart from SetUp. Paying empties it, so each later sale needs a
    // product of its own before the pay button can be used.
    if (sales > 0) {
      testing::runUntilComplete(cart->addToCart(fx.product("pan")));
      fx.waitFor(*cart, [](const CartStateViewModel& s) { return !s.activeInstance().items.empty(); }, "a line");
    }
    widgettest::clickWhenUsable(window.overlay(), "cart-footer-pay");
    clickCentre(shown(window, "payment-fill-total"));
    ASSERT_TRUE(findAs<Gtk::CheckButton>(window.overlay(), "payment-print-ticket")->get_active()) << "ticked by default";
    confirm(window);
    ++sales;
    // The sale must be stored and the dialog gone; otherwise the next sale could click into the
    // old dialog.
    ASSERT_TRUE(widgettest::runUntil([&] {
      return testing::runUntilComplete(fx.database->salesDao().getTransactions()).size() == static_cast<std::size_t>(sales) &&
             !visible(window, "payment-dialog");
    }));
  };
  sell();
  ASSERT_TRUE(widgettest::runUntil([&] { return toldNoPrinter() == 1; })) << "the first sale tells";
  sell();
  // Gives a second message the chance to arrive; without this the count could be read too early
  // and pass for the wrong reason.
  widgettest::pump();
  EXPECT_EQ(toldNoPrinter(), 1) << "the second sale does not tell again";
  // A printer appears: the next ticket prints; gone again, it is told again.
  printer->printers = {Printer{.url = "ipp://till", .name = "Till", .isDefault = true}};
  sell();
  // Exactly one job: the two sales made without a printer left nothing behind to be printed later.
  ASSERT_TRUE(widgettest::runUntil([&] { return printer->jobs.size() == 1; }));
  printer->printers.clear();
  sell();
  EXPECT_TRUE(widgettest::runUntil([&] { return toldNoPrinter() == 2; }));
}

TEST_F(SalesScreenWithCart, OnlyTillRolesPrintThePreSale) {
  TestWindow window(1280, 800);
  SalesScreen screen(*fx.container);
  window.show(screen);
  clickCentre(shown(window, "cart-footer-print"));
  ASSERT_TRUE(widgettest::runUntil([&] { return !printer->jobs.empty(); }));
  // `rfind` with position 0 tests only the start of the name, so this means "begins with".
  EXPECT_EQ(printer->jobs[0].name.rfind("pre_venta_", 0), 0u) << printer->jobs[0].name;

  // A waiter is offered no pre-sale, in the panel or the sheet.
  fx.signIn("leo", UserRole::waiter);
  // A new sign-in changes the cart, so it has to settle before a product is added to it.
  fx.waitSettled(*cart);
  testing::runUntilComplete(cart->addToCart(fx.product("pan")));
  // A single line shows that leo has a cart of his own: added to ana's, the "pan" would have
  // joined her existing line and left two.
  fx.waitFor(*cart, [](const CartStateViewModel& s) { return s.activeInstance().items.size() == 1; }, "leo's line");
  EXPECT_TRUE(widgettest::runUntil([&] { return !visible(window, "cart-footer-print"); }));
  EXPECT_TRUE(fx.messages.empty());
  // Through the medium width, as a window narrowed by hand: the wide layout
  // holds the window at the panel's width until the panel lies over the products.
  window.resize(800, 800);
  window.resize(420, 800);
  clickCentre(shown(window, "pos-mobile-cart-action"));
  shown(window, "sales-cart-sheet");
  // Compared with nullptr, not merely hidden: the sheet does not contain the button at all for
  // this role.
  EXPECT_EQ(findByName(window.overlay(), "sales-sheet-print"), nullptr);
}

TEST_F(SalesScreenWithCart, DeletingACartTabAfterConfirmation) {
  TestWindow window(1280, 800);
  SalesScreen screen(*fx.container);
  window.show(screen);
  // Added through the cart itself, as the form for a new tab has a test of its own.
  testing::runUntilComplete(cart->addInstance("Mesa 9"));
  shown(window, "sales-tab-1");
  clickCentre(shown(window, "sales-tab-delete-1"));
  clickCentre(shown(window, "binary-negative"));
  // The second question uses the same widget names, so the first must be gone before it is opened.
  ASSERT_TRUE(widgettest::runUntil([&] { return findByName(window.overlay(), "binary-negative") == nullptr; }));
  // Declining must leave both carts in place.
  EXPECT_EQ(cart->state().cart->instances.size(), 2u);
  clickCentre(shown(window, "sales-tab-delete-1"));
  clickCentre(shown(window, "binary-positive"));
  fx.waitFor(*cart, [](const CartStateViewModel& s) { return s.instances.size() == 1; }, "the cart removed");
  // The tab itself has to leave the window, and that may come after the cart's state has changed,
  // so it is waited for separately.
  EXPECT_TRUE(widgettest::runUntil([&] { return findByName(window.overlay(), "sales-tab-1") == nullptr; }));
}

}  // namespace
}  // namespace tarvex
