// SPDX-License-Identifier: MIT
// The cart panel in a real window over the cart's state holder on a real
// database file: lines, quantities, swipes, the header's dialogs and the footer.
#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/button.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/searchentry.h>
#include <gtkmm/textview.h>

#include <memory>
#include <string>
#include <vector>

#include "data/daos/cart_dao.h"
#include "data/enums/enum_support.h"
#include "data/tables/customers.h"
#include "data/tables/taxes.h"
#include "features/common/theme/component_css.h"
#include "features/pos/cart_entry_animations.h"
#include "features/pos/cart_panel.h"
#include "features/pos/cart_products_list.h"
#include "features/pos/cart_swipe_reveal.h"
#include "features/support/frame_wait.h"
#include "features/support/pointer_gestures.h"
#include "features/support/widget_harness.h"
#include "presentation/pos/cart_fixture.h"
#include "presentation/pos/cart_providers.h"
#include "support/manual_clock.h"

namespace tarvex {
namespace {

using testing::CartFixture;
using testing::runUntilComplete;
using widgettest::clickCentre;
using widgettest::findAs;
using widgettest::findByName;
using widgettest::runUntil;
using widgettest::TestWindow;

// Without a window manager the display may have given the focus elsewhere:
// the window is told it has it, so typed keys reach the focused field.
void cartTakeFocus(Gtk::Window& window) {
  window.present();
  widgettest::pump();
  // When the display did give the window its focus, no event is made up.
  if (window.has_toplevel_focus()) return;
  GdkEvent* event = gdk_event_new(GDK_FOCUS_CHANGE);
  event->focus_change.type = GDK_FOCUS_CHANGE;
  event->focus_change.in = TRUE;
  // gdk_event_free releases the event's window, so the event needs a reference of its own. Without
  // it the free would take away one that belongs to the real window.
  event->focus_change.window = static_cast<GdkWindow*>(g_object_ref(window.get_window()->gobj()));
  gtk_widget_send_focus_change(GTK_WIDGET(window.gobj()), event);
  gdk_event_free(event);
}

// Holds a signed-in administrator, an open cart and two products with known prices and stock. The
// tests change the cart through the panel or the notifier and wait for the state before they look
// at the widgets; animations move only when the manual clock is advanced.
class CartPanelTest : public ::testing::Test {
 protected:
  CartPanelTest() {
    installAppTheme(ThemeBrightness::light);
    // The user is signed in before the cart is opened, since carts are stored per user.
    f.signIn("ana", UserRole::admin);
    cart = f.openCart();
    // An empty id means that the first cart is not there yet; adding products waits for it.
    f.waitFor(*cart, [](const CartStateViewModel& s) { return !s.activeInstance().id.empty(); }, "the first cart");
    // The arguments are the price and the stock. The amounts and stock levels expected in the
    // tests follow from 80 and 20 here and from 25.5 for the fries.
    f.addProduct("burger", 80, 20);
    f.addProduct("fries", 25.5, 20);
  }
  ~CartPanelTest() override {
    // The subscription's callback uses the panel, so it is cancelled before the panel goes. The
    // panel in turn goes before the window that shows it, and the last pump lets pending work
    // finish.
    following.cancel();
    panel.reset();
    window.reset();
    widgettest::pump();
  }

  // Every unit is added and awaited by itself; the cart is then given time to settle once, after
  // the last one.
  void add(const std::string& productId, int times = 1) {
    for (int i = 0; i < times; ++i) runUntilComplete(cart->addToCart(f.product(productId)));
    f.waitSettled(*cart);
  }
  // Returns a copy, which keeps its values when the cart changes later.
  CartInstanceViewModel active() { return cart->requireState().activeInstance(); }
  // Points into the cart's own state, so it is used before the next change or copied. It is null
  // when the product is not in the cart.
  const CartItemViewModel* lineOf(const std::string& productId) {
    for (const CartItemViewModel& item : cart->requireState().activeInstance().items)
      if (item.product.id == productId) return &item;
    return nullptr;
  }
  // Builds the panel over the fixture's cart, subscribes it to the cart's state and shows it. The
  // manual clock replaces the one in the options.
  void showPanel(CartPanel::Options options = {}) {
    options.clock = clock;
    // A test without a pay callback of its own gets one that notes the charged totals in `paid`.
    if (!options.onPay) options.onPay = [this](double total) { paid.push_back(total); };
    // The panel at its width beside the products, in a window as wide as a desk's.
    window = std::make_unique<TestWindow>(1000, 860);
    panel = std::make_unique<CartPanel>(*f.container, cartPanelActionsFor(cart), std::move(options));
    panel->set_size_request(420, -1);
    panel->set_halign(Gtk::ALIGN_START);
    // As the sales screen does: the active cart of the state holder.
    following = f.container->listen(
        cartProvider,
        [this](const CartState& state) {
          // There is no active cart to hand over while the state is empty, so such a state is
          // passed over and the panel keeps what it shows.
          if (state.cart && !state.cart->instances.empty()) panel->setCart(state.cart->activeInstance());
        },
        {}, true);
    window->show(*panel);
    widgettest::waitForLayout(window->window());
  }
  // Searches from the window's overlay, so it finds the widgets of dialogs as well as those of the
  // panel.
  Gtk::Widget& shown(const std::string& name) { return widgettest::waitUntilShown(window->overlay(), name); }
  /// Once it is shown and laid out (a new dialog is laid out in the next frames).
  void click(const std::string& name) {
    shown(name);
    widgettest::waitForLayout(window->window());
    // Looked up a second time, because the widget may have been replaced while the layout was
    // awaited.
    clickCentre(shown(name));
  }
  // A widget that is hidden counts as gone, just like one that was removed.
  bool gone(const std::string& name) {
    return runUntil([&] {
      Gtk::Widget* w = findByName(window->overlay(), name);
      return w == nullptr || !widgettest::isShown(*w);
    });
  }
  std::string amountOf(const std::string& name) {
    Gtk::Widget* owner = findByName(window->overlay(), name);
    // A missing widget gives a text that names it, so a failed comparison tells what was not found
    // instead of crashing.
    if (owner == nullptr) return "<no " + name + ">";
    return widgettest::labelTextOf(*owner, "currency-text-label");
  }
  /// Lets the clock run the animations of `ms`, pumping between frames.
  void advance(int ms) {
    // Time moves in whole frames of 16 ms and is rounded up: 240 ms are 15 frames, while 700 ms
    // take 44 frames and so 704 ms.
    for (int t = 0; t < ms; t += 16) {
      clock->advance(std::chrono::milliseconds(16));
      widgettest::pump();
    }
  }
  void swipe(const std::string& lineId, double dx) {
    Gtk::Widget& card = shown("cart-line-" + lineId);
    // After a dialog's layer went, the card is laid out again first.
    widgettest::waitForLayout(window->window());
    // The drag starts in the middle of the card, 20 pixels below its top. A negative dx goes to
    // the left, towards removing, and a positive one to the right, towards firing.
    widgettest::dragFrom(card, card.get_allocated_width() / 2.0, 20, dx, 6);
  }

  // Declared first and so destroyed last: the cart, the panel and the subscription all depend on
  // it.
  CartFixture f;
  std::shared_ptr<CartNotifier> cart;
  std::shared_ptr<testing::ManualClock> clock = std::make_shared<testing::ManualClock>();
  std::unique_ptr<TestWindow> window;
  std::unique_ptr<CartPanel> panel;
  Subscription following;
  std::vector<double> paid;
};

TEST_F(CartPanelTest, LinesShowTheirTotalsAndTheQuantityButtonsChangeTheCart) {
  showPanel();
  EXPECT_NE(findByName(*panel, "cart-empty"), nullptr);
  EXPECT_TRUE(widgettest::isShown(shown("cart-empty")));
  add("burger", 2);
  const std::string id = lineOf("burger")->id;
  shown("cart-line-" + id);
  EXPECT_TRUE(gone("cart-empty"));
  // Two burgers at 80 make 160.
  EXPECT_EQ(amountOf("cart-line-" + id + "-total"), "160.00 USD");
  EXPECT_EQ(widgettest::labelTextOf(*panel, "cart-line-" + id + "-quantity"), "2");
  EXPECT_EQ(findByName(*panel, "cart-line-" + id + "-before-discount"), nullptr);
  // The header counts lines and not units: two burgers are one product.
  EXPECT_EQ(widgettest::labelTextOf(*panel, "cart-header-count"), "1 product");

  // Both widgets are remembered to find out below whether a change of quantity updates them or
  // builds new ones.
  Gtk::Widget* card = findByName(*panel, "cart-line-" + id);
  Gtk::Widget* pay = findByName(*panel, "cart-footer-pay");
  click("cart-line-" + id + "-plus");
  f.waitFor(*cart, [](const CartStateViewModel& s) { return s.activeInstance().items[0].quantity == 3; }, "three");
  // The state changes first and the label follows, so the widget is awaited separately.
  ASSERT_TRUE(runUntil([&] { return widgettest::labelTextOf(*panel, "cart-line-" + id + "-quantity") == "3"; }));
  EXPECT_EQ(amountOf("cart-footer-total-amount"), "240.00 USD");
  // A unit more changes the card's and the footer's numbers in place, and
  // the pay button charges the new total.
  EXPECT_EQ(findByName(*panel, "cart-line-" + id), card);
  EXPECT_EQ(findByName(*panel, "cart-footer-pay"), pay);
  click("cart-footer-pay");
  ASSERT_EQ(paid.size(), 1u);
  // The button is the same widget as before the change, so charging 240 shows that it does not
  // hold on to the old total of 160.
  EXPECT_DOUBLE_EQ(paid[0], 240.0);
  EXPECT_EQ(amountOf("cart-line-" + id + "-total"), "240.00 USD");
  EXPECT_EQ(widgettest::countVisibleLabels(*panel, " × 3"), 1);
  // One more unit pulses the counter and does not bring the line in again.
  auto* pulse = findAs<PulseOnIncrease>(*panel, "cart-line-" + id + "-quantity-pulse");
  ASSERT_NE(pulse, nullptr);
  // The manual clock has stood still since the click, so an animation started by it is still
  // running here.
  EXPECT_TRUE(pulse->pulsing());
  auto* header = findAs<PulseOnIncrease>(*panel, "cart-header-count-pulse");
  EXPECT_TRUE(header->pulsing());
  EXPECT_EQ(widgettest::labelTextOf(*panel, "cart-header-count"), "1 product");
  // Moves the clock 25 frames on, enough for the pulse to end and the counter to return to its
  // natural size.
  advance(400);
  EXPECT_FALSE(pulse->pulsing());
  EXPECT_DOUBLE_EQ(pulse->scale(), 1.0);

  click("cart-line-" + id + "-minus");
  f.waitFor(*cart, [](const CartStateViewModel& s) { return s.activeInstance().items[0].quantity == 2; }, "two");
  // Stock is taken when a unit enters the cart and not at the sale: two of the 20 burgers are in
  // it, so 18 are left.
  EXPECT_EQ(f.stockOf("burger"), 18);

  // A second product enters as a new line: it slides in, the list follows.
  add("fries");
  const std::string friesId = lineOf("fries")->id;
  shown("cart-line-" + friesId);
  // The line stays pending while its entrance runs, and the clock has not moved since it was
  // added.
  EXPECT_TRUE(panel->lines().tracker().pending().contains(friesId));
  advance(700);
  EXPECT_TRUE(panel->lines().tracker().pending().empty());
  EXPECT_EQ(widgettest::labelTextOf(*panel, "cart-header-count"), "2 products");
}

TEST_F(CartPanelTest, NewLinesScrollTheListToItsEndAndAnotherCartsLinesAreNeverNew) {
  showPanel();
  for (int i = 0; i < 8; ++i) f.addProduct("dish" + std::to_string(i), 10 + i, 5);
  for (int i = 0; i < 8; ++i) {
    add("dish" + std::to_string(i));
    widgettest::waitForLayout(window->window());
    // Two frames are enough to start an entrance but not to end it, so the next line arrives while
    // the list is still moving.
    advance(32);
  }
  advance(700);
  widgettest::waitForLayout(window->window());
  Glib::RefPtr<Gtk::Adjustment> scroll = panel->lines().scrolled().get_vadjustment();
  // If the lines fitted, the furthest scroll position would be 0 and the check below would pass
  // without any scrolling.
  ASSERT_GT(scroll->get_upper(), scroll->get_page_size());  // the lines do not fit
  // The furthest position is the content's height less the visible part: 900 pixels of lines in a
  // view of 500 would end at 400.
  EXPECT_DOUBLE_EQ(scroll->get_value(), scroll->get_upper() - scroll->get_page_size());

  // Another cart, and back: the lines already there do not come in again.
  runUntilComplete(cart->addInstance("Mesa 2"));
  f.waitFor(*cart, [](const CartStateViewModel& s) { return s.activeInstanceIndex == 1; }, "the second cart");
  add("burger");
  // The carts are switched through the notifier; the panel learns of it only through its
  // subscription.
  runUntilComplete(cart->switchInstance(cart->requireState().instances[0]));
  f.waitFor(*cart, [](const CartStateViewModel& s) { return s.activeInstanceIndex == 0; }, "the first cart again");
  widgettest::pump();
  // The clock was not advanced after the switch, so an entrance started by it would still be
  // pending.
  EXPECT_TRUE(panel->lines().tracker().pending().empty());
  for (const CartItemViewModel& item : active().items) {
    Gtk::Widget* swiped = findByName(*panel, "swipe-" + item.id);
    ASSERT_NE(swiped, nullptr);
    // The swipe widget lies somewhere inside the transition that brings its line in, so the
    // parents are walked up until that transition is met.
    Gtk::Widget* ancestor = swiped->get_parent();
    while (ancestor != nullptr && dynamic_cast<CartEntryTransition*>(ancestor) == nullptr) ancestor = ancestor->get_parent();
    ASSERT_NE(ancestor, nullptr);
    EXPECT_FALSE(dynamic_cast<CartEntryTransition*>(ancestor)->entering()) << item.product.id;
  }
}

// The discount and the note are written straight to the database before the panel exists, so the
// panel meets a cart that already has them.
TEST_F(CartPanelTest, ALineWithADiscountShowsItsAmountBeforeTheDiscountAndNotesOfBlanksShowNoRow) {
  add("burger", 2);
  // Copied, because the updates below change the state that lineOf points into.
  const CartItemViewModel line = *lineOf("burger");
  runUntilComplete(f.database->cartDao().updateItemDiscountById(line.id, std::string("percentage"), 10));
  runUntilComplete(f.database->cartDao().updateItemNotesById(line.id, std::string("   ")));
  f.waitFor(*cart, [](const CartStateViewModel& s) { return s.activeInstance().items[0].discountValue == 10; },
            "the discount");
  showPanel();
  shown("cart-line-" + line.id);
  // 10 % off two burgers: 160 less 16 is 144.
  EXPECT_EQ(amountOf("cart-line-" + line.id + "-total"), "144.00 USD");
  EXPECT_EQ(amountOf("cart-line-" + line.id + "-before-discount"), "160.00 USD");
  EXPECT_EQ(findByName(*panel, "cart-line-" + line.id + "-notes"), nullptr);
}

TEST_F(CartPanelTest, SwipingAnUnsentLinePastTheThresholdAsksAndRemovesTheWholeLine) {
  add("burger", 3);
  const std::string id = lineOf("burger")->id;
  showPanel();
  auto* swiped = findAs<CartSwipeReveal>(*panel, "swipe-" + id);
  ASSERT_NE(swiped, nullptr);
  // The left side belongs to the drag to the right, which an unsent line can answer.
  EXPECT_NE(findByName(*panel, "swipe-" + id + "-left"), nullptr);

  // A short drag springs back without asking.
  swipe(id, -30);
  // The clock stands still, so the way back has not begun and the card is still out of place.
  EXPECT_LT(swiped->offset(), 0);
  advance(240);
  EXPECT_DOUBLE_EQ(swiped->offset(), 0);
  EXPECT_EQ(findByName(window->overlay(), "cart-remove-confirm"), nullptr);

  // Past 40 %: the question; dismissing it keeps the line and springs back.
  swipe(id, -60);
  // A drag of 60 ends at 88: past the threshold the card goes on to its full opening. Measured
  // against 88, the short drag of 30 was about 34 % and this one is about 68 %.
  EXPECT_DOUBLE_EQ(swiped->offset(), -88);
  // One frame lets the swipe go on to its question.
  advance(16);
  click("cart-remove-dismiss");
  ASSERT_TRUE(gone("cart-remove-dismiss"));
  advance(240);
  EXPECT_DOUBLE_EQ(swiped->offset(), 0);
  // Counts lines, so it shows that the line of three burgers is still there.
  EXPECT_EQ(active().items.size(), 1u);

  swipe(id, -60);
  advance(16);
  EXPECT_EQ(widgettest::labelTextOf(window->overlay(), "dialog-title"), "Remove from cart");
  click("cart-remove-confirm");
  f.waitFor(*cart, [](const CartStateViewModel& s) { return s.activeInstance().items.empty(); }, "the line removed");
  // All three units went back from 17 to the full stock of 20, so one swipe removes the line and
  // not a single unit.
  EXPECT_EQ(f.stockOf("burger"), 20);
  EXPECT_TRUE(widgettest::isShown(shown("cart-empty")));
}

TEST_F(CartPanelTest, SwipingRightFiresALineAndCancellingItsOrderMakesItUnsentAgain) {
  add("burger", 2);
  const std::string id = lineOf("burger")->id;
  showPanel();
  swipe(id, 60);
  advance(16);
  f.waitFor(*cart, [](const CartStateViewModel& s) { return s.activeInstance().items[0].isSent(); }, "fired");
  shown("cart-line-" + id + "-lock");
  // Firing by a swipe stores the immediate strategy on the line, the same value the choice of fire
  // timing uses.
  EXPECT_EQ(lineOf("burger")->sendStrategy, SendStrategy::immediate);
  // Lets the card return to its place before the next drag starts from it.
  advance(240);

  swipe(id, -60);
  advance(16);
  // The same drag to the left asks another question once the line is sent.
  EXPECT_EQ(widgettest::labelTextOf(window->overlay(), "dialog-title"), "Cancel order");
  click("cart-remove-confirm");
  f.waitFor(*cart, [](const CartStateViewModel& s) { return !s.activeInstance().items[0].isSent(); }, "unsent again");
  // Cancelling the order does not take the line out: both units stay and can be fired again.
  EXPECT_EQ(active().items[0].quantity, 2);
  EXPECT_TRUE(gone("cart-line-" + id + "-lock"));
}

TEST_F(CartPanelTest, ASentLineWithAStartedOrderIsLockedAndItsRefusedCancellationKeepsIt) {
  add("burger", 2);
  const std::string id = lineOf("burger")->id;
  runUntilComplete(f.database->cartDao().updateItemSendStrategyById(id, std::nullopt, SendStrategy::immediate));
  f.waitFor(*cart, [](const CartStateViewModel& s) { return s.activeInstance().items[0].isSent(); }, "sent");
  // The order is put in as already in preparation, the state in which its line can be neither
  // changed nor cancelled.
  f.addComanda(active(), *lineOf("burger"), ComandaStatus::enPreparacion);
  showPanel();
  shown("cart-line-" + id + "-lock");
  EXPECT_FALSE(shown("cart-line-" + id + "-minus").get_sensitive());
  // A sent line cannot be fired again, so there is nothing behind the card on this side.
  EXPECT_EQ(findByName(*panel, "swipe-" + id + "-left"), nullptr);

  // Expanded: the started order locks the fire timing, and the note cannot be
  // opened. The order comes in after the line: its card is made again then.
  click("cart-line-" + id + "-name");
  shown("cart-line-" + id + "-strategy-lock");
  EXPECT_FALSE(shown("cart-line-" + id + "-strategy").get_sensitive());
  click("cart-line-" + id + "-note");
  // Gives a dialog that should not open the chance to do so before its absence is checked.
  widgettest::pump();
  EXPECT_EQ(findByName(window->overlay(), "cart-note-field"), nullptr);

  // A drag to the right has nothing to run: it springs back whatever its length.
  auto* swiped = findAs<CartSwipeReveal>(*panel, "swipe-" + id);
  swipe(id, 120);
  // Even a drag of 120, twice the one that fires an unsent line, starts no action here.
  EXPECT_FALSE(swiped->busy());
  advance(240);
  EXPECT_DOUBLE_EQ(swiped->offset(), 0);

  swipe(id, -60);
  advance(16);
  EXPECT_EQ(widgettest::labelTextOf(window->overlay(), "dialog-title"), "Cancel order");
  // The word stands on two visible labels, so the test reaches its button by name and not by text.
  EXPECT_EQ(widgettest::countVisibleLabels(window->overlay(), "Cancel"), 2);
  click("cart-remove-confirm");
  // The refusal comes back as a message and leaves the cart's state as it was, so the message is
  // what can be awaited.
  ASSERT_TRUE(runUntil([&] {
    return std::find(f.messages.begin(), f.messages.end(), "Cannot remove a product that is already in preparation") !=
           f.messages.end();
  }));
  f.waitSettled(*cart);
  EXPECT_EQ(active().items.size(), 1u);
  EXPECT_TRUE(active().items[0].isSent());
  // The two units stay taken: 20 less 2. A cancellation that gave stock back before it was refused
  // would show here.
  EXPECT_EQ(f.stockOf("burger"), 18);
}

TEST_F(CartPanelTest, TheDiscountEditorRefusesAPercentageOver100OffersPresetsAndAsksBeforeDiscarding) {
  add("burger", 2);
  showPanel();
  cartTakeFocus(window->window());
  click("cart-header-discount");
  auto& value = dynamic_cast<Gtk::Entry&>(shown("discount-value"));
  EXPECT_EQ(value.get_text(), "");
  value.set_text("101");
  EXPECT_EQ(value.get_text(), "");  // the edit is refused whole
  value.set_text("5.");
  // A number still being typed has to be accepted, or 5.5 could not be entered one character at a
  // time.
  EXPECT_EQ(value.get_text(), "5.");
  click("discount-preset-10");
  EXPECT_EQ(value.get_text(), "10");
  EXPECT_TRUE(shown("discount-preset-10").get_style_context()->has_class("selected"));

  // An amount of 250 stays on switching to a percentage: error, Apply disabled.
  click("discount-type-fixed");
  // The presets are percentages and go away with that type.
  EXPECT_TRUE(gone("discount-presets"));
  value.set_text("250");
  click("discount-type-percentage");
  EXPECT_EQ(value.get_text(), "250");
  // The text survives the change of type but is judged anew: 250 is fine as an amount and too much
  // as a percentage.
  EXPECT_TRUE(widgettest::isShown(shown("discount-error")));
  EXPECT_FALSE(shown("discount-apply").get_sensitive());
  widgettest::waitForLayout(window->window());
  widgettest::saveScreenshot(window->window(), "discount_editor.png");

  // Cancelling after a change asks; discarding leaves the cart's discount alone.
  click("discount-cancel");
  click("discard-confirm");
  ASSERT_TRUE(gone("discount-value"));
  // The preset and the typed amounts lived only in the editor; the cart has no discount until
  // Apply.
  EXPECT_FALSE(active().discountType.has_value());

  click("cart-header-discount");
  click("discount-preset-25");
  click("discount-apply");
  ASSERT_TRUE(gone("discount-value"));
  f.waitFor(*cart, [](const CartStateViewModel& s) { return s.activeInstance().discountValue == 25; }, "25 %");
  ASSERT_TRUE(runUntil([&] { return widgettest::labelTextOf(*panel, "cart-header-discount-label") == "Discount 25%"; }));
  // 25 % of two burgers at 80 is 40.
  EXPECT_EQ(amountOf("cart-footer-discount-amount"), "-40.00 USD");
  EXPECT_EQ(widgettest::labelTextOf(*panel, "cart-footer-discount-label"), "Discount (25)%");

  // A fixed 12.34 opens as 12.3 and Apply without an edit keeps 12.34.
  runUntilComplete(cart->applyGlobalDiscount(DiscountType::fixed, 12.34));
  f.waitFor(*cart, [](const CartStateViewModel& s) { return s.activeInstance().discountValue == 12.34; }, "12.34");
  widgettest::pump();
  click("cart-header-discount");
  EXPECT_EQ(dynamic_cast<Gtk::Entry&>(shown("discount-value")).get_text(), "12.3");
  click("discount-apply");
  ASSERT_TRUE(gone("discount-value"));
  // The value is expected to stay the same, so there is no change to wait for. Pumping and
  // settling give a wrong write the time to show up.
  widgettest::pump();
  f.waitSettled(*cart);
  EXPECT_EQ(active().discountValue, 12.34);

  // Apply with an empty field closes and leaves the discount in place.
  click("cart-header-discount");
  dynamic_cast<Gtk::Entry&>(shown("discount-value")).set_text("");
  click("discount-apply");
  ASSERT_TRUE(gone("discount-value"));
  widgettest::pump();
  f.waitSettled(*cart);
  // An empty field is not taken as a discount of zero: both the type and the value stay.
  EXPECT_EQ(active().discountType, DiscountType::fixed);
  EXPECT_EQ(active().discountValue, 12.34);

  // Cancelling without a change closes at once; the x drops the discount.
  click("cart-header-discount");
  click("discount-cancel");
  ASSERT_TRUE(gone("discount-value"));
  // Nothing was edited, so the editor has no change to ask about.
  EXPECT_EQ(findByName(window->overlay(), "discard-confirm"), nullptr);
  click("cart-header-clear-discount");
  f.waitFor(*cart, [](const CartStateViewModel& s) { return !s.activeInstance().discountType; }, "no discount");
}

TEST_F(CartPanelTest, ALinesOwnDiscountChangesItsTotalAndTheCartsAndTheSaleStoresIt) {
  // The payment at the end of the test names this method by its id.
  runUntilComplete(f.database->customStatement("INSERT INTO payment_methods (id, label) VALUES ('cash', 'Efectivo')"));
  add("burger", 2);
  add("fries");
  showPanel();
  // The line's id stays the same while its quantity and discount change, so this prefix finds its
  // widgets throughout the test.
  const std::string burger = "cart-line-" + lineOf("burger")->id;
  const std::string fries = "cart-line-" + lineOf("fries")->id;
  // Expands the line, which brings its discount control on screen.
  click(burger + "-name");
  EXPECT_EQ(widgettest::labelTextOf(*panel, burger + "-discount-label"), "Discount");
  EXPECT_EQ(findByName(*panel, burger + "-clear-discount"), nullptr);

  // 10 % off the burgers: 160 becomes 144, the cart 185.50 becomes 169.50.
  click(burger + "-discount");
  click("discount-preset-10");
  click("discount-apply");
  ASSERT_TRUE(gone("discount-value"));
  // The burgers were added first, so they are the item at index 0 and the fries the one at 1.
  f.waitFor(*cart, [](const CartStateViewModel& s) { return s.activeInstance().items[0].discountValue == 10; }, "10 %");
  ASSERT_TRUE(runUntil([&] { return amountOf(burger + "-total") == "144.00 USD"; })) << amountOf(burger + "-total");
  EXPECT_EQ(amountOf(burger + "-before-discount"), "160.00 USD");
  EXPECT_EQ(widgettest::labelTextOf(*panel, burger + "-discount-label"), "Discount 10%");
  EXPECT_EQ(amountOf("cart-footer-discount-amount"), "-16.00 USD");
  EXPECT_EQ(amountOf("cart-footer-total-amount"), "169.50 USD");
  EXPECT_EQ(amountOf(fries + "-total"), "25.50 USD");
  // A unit more of the discounted line: both of its amounts follow.
  click(burger + "-plus");
  // Three burgers are 240, and 10 % off leaves 216: the percentage is taken from the new quantity
  // and not kept as the amount of 16.
  ASSERT_TRUE(runUntil([&] { return amountOf(burger + "-total") == "216.00 USD"; })) << amountOf(burger + "-total");
  EXPECT_EQ(amountOf(burger + "-before-discount"), "240.00 USD");
  click(burger + "-minus");
  ASSERT_TRUE(runUntil([&] { return amountOf(burger + "-total") == "144.00 USD"; })) << amountOf(burger + "-total");
  EXPECT_EQ(amountOf(burger + "-before-discount"), "160.00 USD");
  // Read from the database and not from the state, to show that the discount is stored with the
  // line.
  const auto stored = runUntilComplete(f.database->cartDao().getCartInstancesForUser("ana"));
  ASSERT_FALSE(stored.empty());
  for (const auto& line : stored.front().items) {
    if (line.item.productId != "burger") continue;
    EXPECT_EQ(line.item.discountType, std::optional<std::string>("percentage"));
    EXPECT_EQ(line.item.discountValue, 10);
  }

  // An amount on the fries, then its x drops it; a percentage over 100 is refused.
  click(fries + "-name");
  click(fries + "-discount");
  click("discount-type-fixed");
  dynamic_cast<Gtk::Entry&>(shown("discount-value")).set_text("5.5");
  click("discount-apply");
  ASSERT_TRUE(runUntil([&] { return amountOf(fries + "-total") == "20.00 USD"; })) << amountOf(fries + "-total");
  // The fries come to 25.50 less 5.50, so the cart is 144 and 20, together 164.
  EXPECT_EQ(amountOf("cart-footer-total-amount"), "164.00 USD");
  click(fries + "-clear-discount");
  ASSERT_TRUE(runUntil([&] { return amountOf(fries + "-total") == "25.50 USD"; }));
  EXPECT_FALSE(active().items[1].discountType.has_value());
  // Goes to the notifier directly, past the editor that would not let 150 be typed. The cart
  // applies the limit itself, returns false and leaves the line without a discount.
  EXPECT_FALSE(runUntilComplete(cart->setItemDiscount(active().items[1], DiscountType::percentage, 150)));
  EXPECT_EQ(f.messages.back(), "Discount cannot exceed 100%");
  EXPECT_FALSE(active().items[1].discountType.has_value());

  // The sale keeps the line's discount as the cart charged it.
  const double total = active().grandTotal();
  // 144 for the burgers and 25.50 for the fries; no tax is set up in this test.
  EXPECT_DOUBLE_EQ(total, 169.5);
  ASSERT_TRUE(runUntilComplete(cart->processPayment({.method = "cash", .amountPaid = total, .total = total})));
  // In SQL, joining text with a NULL makes the whole result NULL, so the missing discount type of
  // the fries is written as a dash.
  const auto rows = runUntilComplete(f.database->customSelect(
      "SELECT product_id || ' ' || IFNULL(discount_type, '-') || ' ' || discount_value || ' ' || discount_amount || "
      "' ' || total FROM sale_items ORDER BY product_id"));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(std::get<std::string>(rows[0].at(0)), "burger percentage 10.0 16.0 144.0");
  EXPECT_EQ(std::get<std::string>(rows[1].at(0)), "fries - 0.0 0.0 25.5");
  // The sale's own discount of 16 is what was taken off its lines, and its total is the one
  // charged.
  const auto sale = runUntilComplete(f.database->customSelect("SELECT discount || ' ' || total FROM sales"));
  ASSERT_EQ(sale.size(), 1u);
  EXPECT_EQ(std::get<std::string>(sale[0].at(0)), "16.0 169.5");
}

TEST_F(CartPanelTest, TheCustomerPickerSearchesByNameAndTheChosenCustomerNamesTheCart) {
  // Newest first, as the picker lists them: each made a minute before the one above it.
  std::int64_t madeAt = 1767268800;
  // An empty phone is stored as no value at all; Omar is the customer without one.
  for (const auto& [id, name, phone] : std::vector<std::tuple<std::string, std::string, std::string>>{
           {"marta", "Marta Ruiz", "555-0101"}, {"omar", "Omar Vidal", ""}, {"lia", "Lía Sol", "555-0199"}}) {
    runUntilComplete(f.database->customers().insert(CustomersCompanion::insert(
        name, {.id = id,
               .phone = phone.empty() ? std::nullopt : std::optional<std::string>(phone),
               .createdAt = DateTime::fromSeconds(madeAt)})));
    madeAt -= 60;
  }
  add("burger");
  showPanel();
  EXPECT_EQ(widgettest::labelTextOf(*panel, "cart-header-title"), "Customer 1");
  cartTakeFocus(window->window());
  click("cart-header-title");
  shown("customer-marta");
  widgettest::waitForLayout(window->window());
  // Three rows of 56 pixels: the list is as high as its customers need.
  EXPECT_EQ(shown("customer-list").get_allocated_height(), 3 * 56);
  auto& search = dynamic_cast<Gtk::SearchEntry&>(shown("customer-search"));
  search.set_text("MAR");
  // The search ignores case: "MAR" keeps Marta and Omar, and only Lía goes.
  ASSERT_TRUE(gone("customer-lia"));
  EXPECT_NE(findByName(window->overlay(), "customer-omar"), nullptr);  // "Omar" holds "mar"
  search.set_text("zz");
  EXPECT_EQ(widgettest::labelTextOf(window->overlay(), "customer-empty-text"), "No results");
  // Clearing the search brings the full list back, which the picture and the click on Marta rely
  // on.
  search.set_text("");
  shown("customer-lia");
  widgettest::waitForLayout(window->window());
  widgettest::saveScreenshot(window->window(), "customer_picker.png");

  click("customer-marta");
  ASSERT_TRUE(gone("customer-search"));
  f.waitFor(*cart, [](const CartStateViewModel& s) { return s.activeInstance().selectedCustomerId == "marta"; },
            "the customer");
  ASSERT_TRUE(runUntil([&] { return widgettest::labelTextOf(*panel, "cart-header-title") == "Marta Ruiz"; }));
  click("cart-header-clear-customer");
  // Without a customer the title falls back to the cart's own name.
  ASSERT_TRUE(runUntil([&] { return widgettest::labelTextOf(*panel, "cart-header-title") == "Customer 1"; }));
  EXPECT_FALSE(active().selectedCustomerId.has_value());
}

TEST_F(CartPanelTest, TheFooterBreaksTheTotalDownAndEmptiesOrPaysTheCart) {
  runUntilComplete(f.database->taxes().insert(TaxesCompanion::insert("IVA", {.rate = 10.5})));
  // The tax reaches the cart through the database, so it is awaited before the panel is built.
  f.waitFor(*cart, [](const CartStateViewModel& s) { return s.activeInstance().activeTaxes.size() == 1; }, "the tax");
  showPanel();
  // With no line in the cart there is nothing to pay, print or clear.
  EXPECT_FALSE(shown("cart-footer-pay").get_sensitive());
  EXPECT_FALSE(shown("cart-footer-print").get_sensitive());
  EXPECT_FALSE(shown("cart-footer-clear").get_sensitive());
  add("burger", 2);
  add("fries");
  runUntilComplete(cart->applyGlobalDiscount(DiscountType::percentage, 10));
  f.waitFor(*cart, [](const CartStateViewModel& s) { return s.activeInstance().discountValue == 10; }, "10 %");
  ASSERT_TRUE(runUntil([&] { return amountOf("cart-footer-subtotal-amount") == "185.50 USD"; }));
  // 10 % of 185.50 is 18.55, taken from the cart as a whole and not from one line.
  EXPECT_EQ(amountOf("cart-footer-discount-amount"), "-18.55 USD");
  EXPECT_EQ(widgettest::labelTextOf(*panel, "cart-footer-tax-0-label"), "IVA (10.5)%");
  EXPECT_NE(findByName(*panel, "cart-footer-divider"), nullptr);
  // Taken from the cart to compare with what the pay button hands over, so the test does not
  // repeat the tax calculation.
  const double total = active().grandTotal();
  // Lets the entrances of both lines end before the list is clicked and pictured.
  advance(700);
  // The first line expanded, as the cashier sees its fire timing and note.
  click("cart-line-" + lineOf("burger")->id + "-name");
  // Narrowed to the panel's own width for the picture and widened again for the clicks that
  // follow.
  window->resize(420, 860);
  widgettest::saveScreenshot(window->window(), "cart_panel.png");
  window->resize(1000, 860);

  click("cart-footer-pay");
  ASSERT_EQ(paid.size(), 1u);
  EXPECT_DOUBLE_EQ(paid[0], total);

  // Cancelling the question leaves the cart; confirming empties it and gives the stock back.
  click("cart-footer-clear");
  click("binary-negative");
  ASSERT_TRUE(gone("binary-negative"));
  EXPECT_EQ(active().items.size(), 2u);
  click("cart-footer-clear");
  click("binary-positive");
  f.waitFor(*cart, [](const CartStateViewModel& s) { return s.activeInstance().items.empty(); }, "emptied");
  // Emptying returns both burgers to the stock.
  EXPECT_EQ(f.stockOf("burger"), 20);
  ASSERT_TRUE(runUntil([&] { return amountOf("cart-footer-total-amount") == "0.00 USD"; }));
  // The active tax still has its (empty) line, and with it the divider.
  EXPECT_EQ(amountOf("cart-footer-tax-0-amount"), "0.00 USD");
  EXPECT_EQ(findByName(*panel, "cart-footer-subtotal"), nullptr);

  // A waiter sees no print button.
  f.signIn("leo", UserRole::waiter);
  // The signed-in user changes while the panel is open, so the button has to go without the panel
  // being built again.
  EXPECT_TRUE(gone("cart-footer-print"));
  // Carts belong to a user, so a new one is opened for leo; waiting for it lets that work end
  // before the fixture is taken down.
  f.waitFor(*cart, [](const CartStateViewModel& s) { return !s.activeInstance().id.empty(); }, "leo's cart");
}

// The lines list with actions of the test's own, to see what the controls hand over.
class CartLineControlsTest : public CartPanelTest {
 protected:
  // Shows the list alone. Only the actions for notes and fire timing are replaced, and they record
  // their arguments without changing the cart; the others still reach it.
  void showList() {
    CartPanelActions actions = cartPanelActionsFor(cart);
    actions.setNotes = [this](CartItemViewModel, std::optional<std::string> notes) -> Task<bool> {
      // A note that is absent is recorded under a text of its own, which tells it apart from an
      // empty string.
      savedNotes.push_back(notes.value_or("<none>"));
      return readyTask(true);
    };
    actions.setSendStrategy = [this](CartItemViewModel, SendStrategy strategy,
                                     std::optional<ProductViewModel> dependsOn) -> Task<bool> {
      // Written as the strategy's name, followed by a colon and the product's id when it waits for
      // one, such as "afterProductReady:fries".
      strategies.push_back(std::string(enumName(strategy)) + (dependsOn ? ":" + dependsOn->id : ""));
      return readyTask(refuseStrategies ? false : true);
    };
    window = std::make_unique<TestWindow>(1000, 700);
    list = std::make_unique<CartProductsList>(*f.container, actions, clock);
    // The list gets the cart once and is not subscribed to it, so later changes reach it only when
    // a test passes them in.
    list->setCart(active());
    window->show(*list);
    widgettest::waitForLayout(window->window());
  }

  std::unique_ptr<CartProductsList> list;
  std::vector<std::string> savedNotes;
  std::vector<std::string> strategies;
  bool refuseStrategies = false;
  ~CartLineControlsTest() override {
    // Runs before the base class's destructor, so the list is gone before the window that shows
    // it.
    list.reset();
    window.reset();
  }
};

TEST_F(CartLineControlsTest, NotesAreSavedTrimmedAndAnEditedNoteAsksBeforeItIsDropped) {
  add("burger");
  const std::string id = lineOf("burger")->id;
  showList();
  cartTakeFocus(window->window());
  click("cart-line-" + id + "-name");
  click("cart-line-" + id + "-note");
  auto& field = dynamic_cast<Gtk::TextView&>(shown("cart-note-field"));
  field.get_buffer()->set_text("   ");
  click("cart-note-save");
  ASSERT_TRUE(gone("cart-note-field"));
  click("cart-line-" + id + "-note");
  click("cart-note-save");  // no change: still handed over
  ASSERT_TRUE(gone("cart-note-field"));
  // A note of blanks is handed over as no note, and so is the one saved unchanged after it.
  EXPECT_EQ(savedNotes, (std::vector<std::string>{"<none>", "<none>"}));

  click("cart-line-" + id + "-note");
  dynamic_cast<Gtk::TextView&>(shown("cart-note-field")).get_buffer()->set_text("  sin cebolla ");
  click("cart-note-cancel");
  // Keeping on editing closes only the question; the note's dialog is still open with its text,
  // and the save below uses it.
  click("discard-keep-editing");
  ASSERT_TRUE(gone("discard-keep-editing"));
  click("cart-note-save");
  ASSERT_TRUE(gone("cart-note-field"));
  // The blanks around the note are cut before it is handed over, while the one between its words
  // stays.
  EXPECT_EQ(savedNotes.back(), "sin cebolla");
}

TEST_F(CartLineControlsTest, TheFireTimingOffersOtherProductsWithAnAreaAndARefusalShowsTheStoredChoiceAgain) {
  add("burger");
  add("fries");
  const std::string id = lineOf("burger")->id;
  showList();
  click("cart-line-" + id + "-name");
  auto& choices = dynamic_cast<Gtk::ComboBoxText&>(shown("cart-line-" + id + "-strategy"));
  EXPECT_EQ(choices.get_active_id(), "notSent");
  // The choice's id carries the product to wait for; the action receives it apart from the
  // strategy, as dependsOn.
  choices.set_active_id("after:fries");
  widgettest::pump();
  choices.set_active_id("immediate");
  widgettest::pump();
  // The recording actions leave the cart as it was, so the stored strategy of the line is still
  // notSent after both choices.
  EXPECT_EQ(strategies, (std::vector<std::string>{"afterProductReady:fries", "immediate"}));

  // Refused: the stored strategy (not sent) shows again.
  refuseStrategies = true;
  choices.set_active_id("after:fries");
  // The action's false answer resets the choice from the cart's data, so it returns to notSent and
  // not to the "immediate" picked just before.
  ASSERT_TRUE(runUntil([&] { return choices.get_active_id() == "notSent"; }));

  // A started kitchen order of the line locks the choice.
  const std::string order = f.addComanda(active(), *lineOf("burger"), ComandaStatus::enPreparacion);
  // The order is read back from the database and handed to the list directly. Its item names the
  // line by cartItemId, which ties the order to this card.
  list->setComandas(std::vector<ComandaWithItems>{
      {runUntilComplete(f.database->comandasDao().getComandaById(order)).value(),
       {{ComandaItem{.productId = "burger", .cartItemId = id}, Product{}}}}});
  // Looked up anew, because the card may be rebuilt when its orders arrive and the earlier
  // reference would then point to a widget that is gone.
  auto& locked = dynamic_cast<Gtk::ComboBoxText&>(shown("cart-line-" + id + "-strategy"));
  EXPECT_FALSE(locked.get_sensitive());
  shown("cart-line-" + id + "-strategy-lock");
}

}  // namespace
}  // namespace tarvex
