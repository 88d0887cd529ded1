// SPDX-License-Identifier: MIT
#include "presentation/pos/cart_panel_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/l10n/app_localizations.h"
#include "presentation/pos/cart_entry_tracker.h"
#include "presentation/pos/cart_motion.h"
#include "presentation/pos/cart_send_strategy_choice.h"

namespace tarvex::testing {
namespace {

// Exercises the free functions and small models behind the cart panel: labels, discount input,
// customer search, line motion and the choice of when a line goes to the kitchen. Each test builds
// its view models by hand, calls the rules directly and compares what they return, with no
// database or cart notifier involved. Tests that expect translated labels run on this fixture,
// which switches the default locale to English for the test body and sets it to "es" afterwards.
// The tracker and swipe models carry state between calls, so the expectations on them depend on
// the order of the lines above.
class CartPanelRulesTest : public ::testing::Test {
 protected:
  CartPanelRulesTest() { setDefaultLocaleName("en"); }
  ~CartPanelRulesTest() override { setDefaultLocaleName("es"); }
};

// The product name is derived from its id, so "burger" becomes "Producto burger"; the send
// strategy labels are checked against that form. A null area stands for a product that has none.
CartItemViewModel panelLine(const std::string& id, const std::string& productId, std::optional<std::string> area) {
  CartItemViewModel line;
  line.id = id;
  line.product.id = productId;
  line.product.name = "Producto " + productId;
  line.product.areaId = std::move(area);
  line.quantity = 1;
  return line;
}

TEST(CartEntryTrackerTest, OnlyLinesAddedToTheSameCartAreNewUntilConsumed) {
  CartEntryTracker tracker;
  EXPECT_TRUE(tracker.update("a", {"1", "2"}).empty());  // first sight: nothing new
  // Only the difference from the previous list of the same cart counts, so "1" and "2" stay out.
  EXPECT_EQ(tracker.update("a", {"1", "2", "3"}), (std::set<std::string>{"3"}));
  EXPECT_EQ(tracker.update("a", {"1", "2", "3"}), (std::set<std::string>{"3"}));  // pending until consumed
  // The returned set is what is still new after the call, not the "3" that was just taken.
  EXPECT_TRUE(tracker.consumeNew().empty());
  EXPECT_TRUE(tracker.update("a", {"1", "2", "3"}).empty());
  EXPECT_TRUE(tracker.update("b", {"9"}).empty());  // another cart: nothing new
  EXPECT_TRUE(tracker.update("a", {"1", "2", "3", "4"}).empty());  // back again counts as first sight
  // Compared with the previous list 1, 2, 3, 4, only "5" was added; the lines that disappeared are
  // not reported.
  EXPECT_EQ(tracker.update("a", {"1", "5"}), (std::set<std::string>{"5"}));
}

TEST(CartMotionTest, EntryPulseAndSwipeFollowTheirRuns) {
  // A new line starts 10 above its place, lands by 0.45 of the run and then stays at 0.
  EXPECT_DOUBLE_EQ(cartEntryOffsetY(0), -10);
  EXPECT_DOUBLE_EQ(cartEntryOffsetY(0.45), 0);
  EXPECT_DOUBLE_EQ(cartEntryOffsetY(0.8), 0);
  EXPECT_DOUBLE_EQ(cartPulseScale(0, 1.2), 1);
  EXPECT_DOUBLE_EQ(cartPulseScale(1, 1.2), 1);
  // The pulse reaches its peak scale at 0.35 of the run and is back at 1 by the end. The tolerance
  // absorbs rounding in the curve.
  EXPECT_NEAR(cartPulseScale(0.35, 1.2), 1.2, 1e-9);
  EXPECT_GT(cartPulseScale(0.3, 1.2), 1.2);  // the back curve overshoots
  EXPECT_LT(cartPulseScale(0.9, 1.2), 1.2);

  struct Case {
    bool hasLeft;
    double dx;
    CartSwipeModel::Release expected;
    double offsetAfter;
  };
  // The threshold is 36 in either direction: 35.2 resets, 36 commits and moves the offset to 88. A
  // reset leaves the offset where the drag put it, so the model does not bring the card back by
  // itself. Without a left action a drag of 200 is held at 88 and still resets, while the right
  // action remains available.
  for (const Case c : {Case{true, 35.2, CartSwipeModel::Release::reset, 35.2},
                       Case{true, -35.2, CartSwipeModel::Release::reset, -35.2},
                       Case{true, 36, CartSwipeModel::Release::left, 88}, Case{false, 200, CartSwipeModel::Release::reset, 88},
                       Case{false, -36, CartSwipeModel::Release::right, -88}}) {
    CartSwipeModel swipe(c.hasLeft);
    swipe.drag(c.dx);
    EXPECT_EQ(swipe.release(), c.expected) << c.dx;
    EXPECT_DOUBLE_EQ(swipe.offset(), c.offsetAfter) << c.dx;
  }
  CartSwipeModel busy(true);
  busy.drag(-60);
  // An assertion, because the refused drag below means something only once the card has committed.
  ASSERT_EQ(busy.release(), CartSwipeModel::Release::right);
  EXPECT_FALSE(busy.drag(30));  // a committed card ignores drags
  EXPECT_DOUBLE_EQ(busy.offset(), -88);
}

TEST(CartDiscountRulesTest, FieldTextsAndLimits) {
  struct Case {
    DiscountType type;
    std::string text;
    bool accepted;
  };
  // Half-typed numbers such as "5." and "." have to pass, or the user could not type through them.
  // A percentage is refused above 100 even by a fraction, as in "100.5", while "100.00" passes.
  // Signs and a second point are refused.
  for (const Case& c : std::vector<Case>{{DiscountType::percentage, "100", true},
                                         {DiscountType::percentage, "100.00", true},
                                         {DiscountType::percentage, "99.5", true},
                                         {DiscountType::percentage, "5.", true},
                                         {DiscountType::percentage, "", false},
                                         {DiscountType::percentage, "101", false},
                                         {DiscountType::percentage, "1000", false},
                                         {DiscountType::percentage, "100.5", false},
                                         {DiscountType::fixed, "250.75", true},
                                         {DiscountType::fixed, ".", true},
                                         {DiscountType::fixed, "1.2.3", false},
                                         {DiscountType::fixed, "-3", false}}) {
    EXPECT_EQ(discountTextAccepted(c.type, c.text), c.accepted) << c.text;
  }
  // Each text has a value even when incomplete: a lone point and the empty text both count as 0.
  EXPECT_DOUBLE_EQ(discountValueOfText("5."), 5);
  EXPECT_DOUBLE_EQ(discountValueOfText("."), 0);
  EXPECT_DOUBLE_EQ(discountValueOfText(""), 0);
  EXPECT_DOUBLE_EQ(discountValueOfText("12.34"), 12.34);
  // The editor opens with at most one decimal, drops it for whole values, and starts empty instead
  // of showing 0.
  EXPECT_EQ(discountEditorStartText(12.34), "12.3");
  EXPECT_EQ(discountEditorStartText(10), "10");
  EXPECT_EQ(discountEditorStartText(0), "");
  // The limit concerns percentages alone and 100 is still within it; a fixed 250 is not held to
  // it.
  EXPECT_TRUE(discountExceedsLimit(DiscountType::percentage, 250));
  EXPECT_FALSE(discountExceedsLimit(DiscountType::fixed, 250));
  EXPECT_FALSE(discountExceedsLimit(DiscountType::percentage, 100));
}

TEST_F(CartPanelRulesTest, HeaderAndFooterTexts) {
  CartInstanceViewModel cart;
  cart.name = "Mesa 4";
  cart.items = {panelLine("1", "p", "kitchen")};
  cart.items[0].product.unitaryPriceSell = 80;
  cart.items[0].quantity = 2;
  EXPECT_EQ(cartHeaderTitle(cart), "Mesa 4");
  EXPECT_EQ(cartDiscountButtonLabel(cart), "Discount");
  EXPECT_EQ(cartFooterDiscountLabel(cart), "Discount");
  // Once a customer is selected, their name takes the place of the cart's own name in the header.
  cart.selectedCustomerId = "c1";
  cart.selectedCustomerName = "Marta";
  cart.discountType = DiscountType::percentage;
  cart.discountValue = 12.5;
  EXPECT_EQ(cartHeaderTitle(cart), "Marta");
  // The button and the footer write the same percentage differently, "12.5%" against "(12.5)%", so
  // their formats cannot be merged without changing one of them.
  EXPECT_EQ(cartDiscountButtonLabel(cart), "Discount 12.5%");
  EXPECT_EQ(cartFooterDiscountLabel(cart), "Discount (12.5)%");
  cart.discountType = DiscountType::fixed;
  cart.discountValue = 5;
  EXPECT_EQ(cartDiscountButtonLabel(cart), "Discount 5.00");
  EXPECT_EQ(cartTaxLineLabel("IVA", 10.5), "IVA (10.5)%");
  EXPECT_EQ(cartTaxLineLabel("IVA", 10), "IVA (10)%");
  EXPECT_FALSE(cartPrintAllowed(UserRole::waiter));
  EXPECT_FALSE(cartPrintAllowed(UserRole::areaWorker));
  // An unknown role is refused just as a waiter is.
  EXPECT_FALSE(cartPrintAllowed(std::nullopt));
  EXPECT_TRUE(cartPrintAllowed(UserRole::cashier));
}

TEST(CartCustomerSearchTest, MatchesInsideNamesIgnoringCaseAndKeepsBlanks) {
  std::vector<Customer> customers;
  for (const char* name : {"Ana López", "JUAN perez", "María José", "Luis"}) {
    Customer c;
    c.id = name;
    c.name = name;
    customers.push_back(c);
  }
  auto names = [](const std::vector<Customer>& list) {
    std::vector<std::string> out;
    for (const Customer& c : list) out.push_back(c.name);
    return out;
  };
  EXPECT_EQ(names(filterCustomersByName(customers, "PEr")), (std::vector<std::string>{"JUAN perez"}));
  // Ignoring case has to work beyond ASCII: "Í" and "í" take two bytes each in UTF-8, so folding
  // single bytes would miss this match.
  EXPECT_EQ(names(filterCustomersByName(customers, "MARÍA")), (std::vector<std::string>{"María José"}));
  // The query is not trimmed. A single space matches the names that contain one and drops "Luis",
  // whereas the empty query below keeps all four.
  EXPECT_EQ(names(filterCustomersByName(customers, " ")), (std::vector<std::string>{"Ana López", "JUAN perez", "María José"}));
  EXPECT_EQ(filterCustomersByName(customers, "").size(), 4u);
  // Four customers at 56 each give 224; six would give 336 and are capped at 300.
  EXPECT_EQ(customerListHeight(4), 224);
  EXPECT_EQ(customerListHeight(6), 300);
  // The initial is a whole character, not the first byte, and is put in upper case. An empty name
  // falls back to "?".
  EXPECT_EQ(customerInitial("ánimo"), "Á");
  EXPECT_EQ(customerInitial(""), "?");
}

TEST_F(CartPanelRulesTest, SendStrategyOffersOtherProductsWithAreaAndLocksStartedOrders) {
  CartInstanceViewModel cart;
  cart.items = {panelLine("l1", "burger", "kitchen"), panelLine("l2", "burger", "kitchen"),
                panelLine("l3", "soda", std::nullopt), panelLine("l4", "fries", "kitchen"),
                panelLine("l5", "fries", "kitchen")};
  // The burger's own product is left out even though l2 is another line of it, soda has no area to
  // wait for, and the two fries lines collapse into one option. That leaves the two fixed choices
  // plus fries.
  const std::vector<SendStrategyOption> options = sendStrategyOptions(cart.items[0], cart);
  ASSERT_EQ(options.size(), 3u);
  EXPECT_EQ(options[0].value, "notSent");
  EXPECT_EQ(options[1].value, "immediate");
  EXPECT_EQ(options[2], (SendStrategyOption{"after:fries", "Wait for: Producto fries"}));

  CartItemViewModel waiting = cart.items[0];
  waiting.sendStrategy = SendStrategy::afterProductReady;
  waiting.dependsOnProductId = "gone";
  // The value is built from the stored dependency without looking at the cart, so a product that
  // is no longer there still gives "after:gone".
  EXPECT_EQ(sendStrategyValueOf(waiting), "after:gone");
  EXPECT_EQ(sendStrategyValueOf(cart.items[3]), "notSent");
  // Deciding does look at the cart: a product with no line is flagged as missing, one found there
  // becomes the request's dependency, and an unknown value yields no request.
  EXPECT_TRUE(decideSendStrategy("after:gone", cart).parentMissing);
  EXPECT_EQ(decideSendStrategy("after:fries", cart).request->dependsOn->id, "fries");
  EXPECT_FALSE(decideSendStrategy("other", cart).request);

  // Builds an order with a single burger item. The product beside it stays default, so the match
  // has to come from the item's own ids.
  auto order = [](ComandaStatus status, std::optional<std::string> cartItemId) {
    ComandaWithItems c;
    c.comanda.status = status;
    ComandaItem item;
    item.productId = "burger";
    item.cartItemId = std::move(cartItemId);
    c.items.emplace_back(item, Product{});
    return c;
  };
  EXPECT_FALSE(sendStrategyLocked(cart.items[0], std::nullopt));
  for (ComandaStatus open : {ComandaStatus::pendiente, ComandaStatus::bloqueado, ComandaStatus::cancelado})
    EXPECT_FALSE(sendStrategyLocked(cart.items[0], std::vector{order(open, "l1")}));
  // Work that has begun or finished locks the line; a cancelled order, tested above, leaves it
  // free.
  for (ComandaStatus started : {ComandaStatus::enPreparacion, ComandaStatus::listo, ComandaStatus::entregado})
    EXPECT_TRUE(sendStrategyLocked(cart.items[0], std::vector{order(started, "l1")}));
  // The order names l1, so l2 stays free although both lines hold the same product.
  EXPECT_FALSE(sendStrategyLocked(cart.items[1], std::vector{order(ComandaStatus::listo, "l1")}));
  // An order item of no line locks every line of the product.
  EXPECT_TRUE(sendStrategyLocked(cart.items[1], std::vector{order(ComandaStatus::listo, std::nullopt)}));
}

}  // namespace
}  // namespace tarvex::testing
