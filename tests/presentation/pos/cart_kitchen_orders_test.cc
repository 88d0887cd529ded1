// SPDX-License-Identifier: MIT
// The cart's lines sent to their preparation areas: send strategies, the
// kitchen orders they make or change, notes, and the release of held orders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/daos/comandas_dao.h"
#include "presentation/pos/cart_fixture.h"
#include "presentation/pos/cart_notifier.h"
#include "presentation/pos/cart_providers.h"
#include "presentation/pos/send_strategy_choice.h"
#include "repositories/cart/cart_repository.h"
#include "repositories/cart/cart_repository_provider.h"

namespace tarvex::testing {
namespace {

// Drives the cart notifier through whole sends and reads the result back from three places: the
// cart state, the stored orders and the calls recorded by the fixture's interceptor. SetUp signs
// in an admin and waits for a stored cart, because the order helpers look orders up by that cart's
// pre-sale. The tests then add lines, send them with send() and move orders on with setStatus.
// Lines are copies of the state, so tests fetch them again with lineOf after a change. Audit
// entries are read from the front, where the newest one stands.
class CartKitchenOrdersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* id : {"dish", "drink", "soup", "cake"}) f.addProduct(id, 5, 20);
    // Inserted directly and with no area, unlike the four above, so that one product has nowhere
    // to be sent.
    runUntilComplete(f.database->products().insert(
        ProductsCompanion::insert("Pan", {.id = std::string("bread"), .unitaryPriceSell = 1.0, .stock = 20.0})));
    f.signIn("ana", UserRole::admin);
    cart = f.openCart();
    // The cart has an empty id until it is stored; the helpers below need the stored one with its
    // pre-sale.
    f.waitFor(*cart, [](const CartStateViewModel& s) { return !s.instances[0].id.empty(); }, "the first cart");
  }

  CartInstanceViewModel active() { return cart->requireState().activeInstance(); }
  // Returns the last line of the cart, which is the product's own line only if the unit started a
  // new line or joined the last one.
  CartItemViewModel add(const std::string& productId) {
    runUntilComplete(cart->addToCart(f.product(productId)));
    const std::vector<CartItemViewModel> items = active().items;
    return items.back();
  }
  /// The line of the product as the cart shows it now (the first one).
  CartItemViewModel lineOf(const std::string& productId) {
    // The loop's range binds to a member of the returned copy, which keeps that whole copy alive
    // until the loop ends.
    for (const CartItemViewModel& line : active().items) {
      if (line.product.id == productId) return line;
    }
    // ADD_FAILURE does not stop the test, so an empty line is returned and the checks that follow
    // run on it.
    ADD_FAILURE() << "no line of " << productId;
    return {};
  }
  // Cancelled orders are included. The active cart must have a pre-sale, as the optional is
  // dereferenced unchecked.
  std::vector<Comanda> orders() {
    return runUntilComplete(f.database->comandasDao().getComandasByPreSaleId(*active().preSaleId));
  }
  // A cancelled order stays stored, so tests that count the orders still in force must filter it
  // out.
  std::vector<Comanda> liveOrders() {
    std::vector<Comanda> live = orders();
    std::erase_if(live, [](const Comanda& c) { return c.status == ComandaStatus::cancelado; });
    return live;
  }
  std::vector<ComandaItem> itemsOf(const std::string& comandaId) {
    return runUntilComplete(f.database->comandasDao().getComandaItems(comandaId));
  }
  // Without an awaited id the notifier gets an empty dependsOn, even for afterProductReady; one
  // test relies on that to provoke the exception.
  bool send(const CartItemViewModel& line, SendStrategy strategy, std::optional<std::string> awaited = std::nullopt) {
    std::optional<ProductViewModel> dependsOn;
    if (awaited) dependsOn = f.product(*awaited);
    return runUntilComplete(cart->setSendStrategy(line, strategy, dependsOn));
  }
  // Goes to the DAO and past the cart notifier, as progress made in the kitchen would; the tests
  // jump from pendiente straight to listo.
  void setStatus(const std::string& comandaId, ComandaStatus status) {
    runUntilComplete(f.database->comandasDao().updateComandaStatus(comandaId, status, /*force=*/true));
  }

  // Declared before cart because members are destroyed in reverse order: the notifier's handle
  // goes while the fixture still exists.
  CartFixture f;
  std::shared_ptr<CartNotifier> cart;
};

TEST_F(CartKitchenOrdersTest, SendingAtOnceMakesOneOrderWithTheLineAndMirrorsIt) {
  CartItemViewModel dish = add("dish");
  // The line is still unsent, so this unit joins it: the id in dish stays right while its copied
  // quantity is out of date.
  runUntilComplete(cart->addToCart(f.product("dish")));
  ASSERT_TRUE(runUntilComplete(cart->setItemNotes(lineOf("dish"), "  sin sal  ")));
  EXPECT_TRUE(send(lineOf("dish"), SendStrategy::immediate));
  EXPECT_TRUE(send(lineOf("dish"), SendStrategy::immediate));  // twice: still one order

  const std::vector<Comanda> made = orders();
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].status, ComandaStatus::pendiente);
  EXPECT_EQ(made[0].areaId, "kitchen");
  const std::vector<ComandaItem> items = itemsOf(made[0].id);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].cartItemId, dish.id);
  EXPECT_EQ(items[0].quantity, 2);
  EXPECT_EQ(items[0].notes, "sin sal");
  EXPECT_EQ(lineOf("dish").sendStrategy, SendStrategy::immediate);
  EXPECT_EQ(sendStrategyChoiceOf(lineOf("dish")), "immediate");
  // The whole list is compared, so the second send must not have reached the interceptor at all.
  EXPECT_EQ(f.interceptor->kitchenCalls, std::vector<std::string>{"comanda create pendiente dish x2"});
  // The cart's pre-sale as its rebuild made it, then again with the order that names it.
  EXPECT_EQ(f.interceptor->saleCalls,
            std::vector<std::string>(2, "pre-sale create " + *active().preSaleId));
  EXPECT_EQ(f.auditDetails().front(), "Estrategia de marcha: Producto dish -> immediate");
}

TEST_F(CartKitchenOrdersTest, TwoLinesOfOneProductEachHaveTheirOwnOrder) {
  EXPECT_TRUE(send(add("dish"), SendStrategy::immediate));
  // The first line is sent, so the next unit starts a line of its own.
  const CartItemViewModel second = add("dish");
  // Stops the test here if the units were merged, since items[1] is read below.
  ASSERT_EQ(active().items.size(), 2u);
  EXPECT_TRUE(send(second, SendStrategy::immediate));
  const std::vector<Comanda> made = orders();
  ASSERT_EQ(made.size(), 2u);
  std::vector<std::string> lineIds;
  // The test does not depend on the sequence in which orders are returned, so the ids are
  // collected here and both lists are sorted before they are compared.
  for (const Comanda& order : made) lineIds.push_back(*itemsOf(order.id)[0].cartItemId);
  std::sort(lineIds.begin(), lineIds.end());
  std::vector<std::string> expected{active().items[0].id, active().items[1].id};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(lineIds, expected);

  // Un-sending the second cancels its order only.
  EXPECT_TRUE(runUntilComplete(cart->cancelMarcha(active().items[1])));
  ASSERT_EQ(liveOrders().size(), 1u);
  EXPECT_EQ(*itemsOf(liveOrders()[0].id)[0].cartItemId, active().items[0].id);
  EXPECT_FALSE(active().items[1].isSent());
}

TEST_F(CartKitchenOrdersTest, AnOrderWaitingForAProductAlreadyDoneIsReleasedAtOnce) {
  add("dish");
  add("drink");
  EXPECT_TRUE(send(lineOf("dish"), SendStrategy::immediate));
  // The dish's order is the only one so far, so index 0 is certain to be it.
  setStatus(orders()[0].id, ComandaStatus::listo);
  EXPECT_TRUE(send(lineOf("drink"), SendStrategy::afterProductReady, "dish"));
  // The line keeps the strategy the user chose although its order, checked below, no longer waits.
  EXPECT_EQ(sendStrategyChoiceOf(lineOf("drink")), "after:dish");
  const std::vector<Comanda> made = orders();
  ASSERT_EQ(made.size(), 2u);
  const auto drink = std::find_if(made.begin(), made.end(), [](const Comanda& c) { return c.dependsOnProductId == "dish"; });
  ASSERT_NE(drink, made.end());
  EXPECT_EQ(drink->status, ComandaStatus::pendiente);
  // The last call is a status change and not a creation: the order is made first and released in a
  // second step.
  EXPECT_EQ(f.interceptor->kitchenCalls.back(), "comanda status " + drink->id + " pendiente");
}

// One order id is followed through pendiente, bloqueado, pendiente and cancelado. The count of 1
// near the end shows that a new strategy alters the existing order and does not add another.
TEST_F(CartKitchenOrdersTest, ChangingTheStrategyChangesTheUnstartedOrder) {
  add("dish");
  add("drink");
  EXPECT_TRUE(send(lineOf("drink"), SendStrategy::immediate));
  const std::string drinkOrder = orders()[0].id;
  // The dish has no order yet: the drink waits.
  EXPECT_TRUE(send(lineOf("drink"), SendStrategy::afterProductReady, "dish"));
  EXPECT_EQ(f.statusOf(drinkOrder), ComandaStatus::bloqueado);
  EXPECT_EQ(f.interceptor->kitchenCalls.back(), "comanda status " + drinkOrder + " bloqueado after dish");
  EXPECT_TRUE(send(lineOf("drink"), SendStrategy::immediate));
  EXPECT_EQ(f.statusOf(drinkOrder), ComandaStatus::pendiente);
  EXPECT_EQ(orders().size(), 1u);
  EXPECT_TRUE(send(lineOf("drink"), SendStrategy::notSent));
  EXPECT_EQ(f.statusOf(drinkOrder), ComandaStatus::cancelado);
  EXPECT_EQ(lineOf("drink").sendStrategy, SendStrategy::notSent);
}

TEST_F(CartKitchenOrdersTest, RefusedStrategiesStoreNothing) {
  add("dish");
  add("drink");
  add("soup");
  add("bread");
  // These two sends build the chain soup, drink, dish, each awaiting the next. Making the dish
  // await the drink closes a loop of two, and making it await the soup closes a loop of three.
  EXPECT_TRUE(send(lineOf("drink"), SendStrategy::afterProductReady, "dish"));
  EXPECT_TRUE(send(lineOf("soup"), SendStrategy::afterProductReady, "drink"));
  f.messages.clear();
  // Cake is in the catalogue but is never added to the cart, so it serves both as a line that is
  // gone and as an awaited product outside the cart.
  const CartItemViewModel gone{.id = "no-such-line", .product = f.product("cake"), .quantity = 1};

  struct Case {
    std::string what;
    CartItemViewModel line;
    SendStrategy strategy;
    std::optional<std::string> awaited;
    std::string message;
  };
  // The lines are copied once, before the loop; they stay current because a refused send must
  // change nothing.
  const std::vector<Case> cases{
      {"a line gone", gone, SendStrategy::immediate, std::nullopt, "Item deleted"},
      {"itself", lineOf("dish"), SendStrategy::afterProductReady, "dish", "A product cannot depend on itself"},
      {"not in the cart", lineOf("dish"), SendStrategy::afterProductReady, "cake", "The product it depends on must be in this cart"},
      {"no area", lineOf("bread"), SendStrategy::immediate, std::nullopt, "This product has no preparation area"},
      {"a direct cycle", lineOf("dish"), SendStrategy::afterProductReady, "drink", "A cyclic dependency is not allowed"},
      {"a longer cycle", lineOf("dish"), SendStrategy::afterProductReady, "soup", "A cyclic dependency is not allowed"},
  };
  const std::size_t ordersBefore = orders().size();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared for each case so that the comparison demands exactly one message from that send.
    f.messages.clear();
    EXPECT_FALSE(send(c.line, c.strategy, c.awaited));
    EXPECT_EQ(f.messages, std::vector<std::string>{c.message});
  }
  EXPECT_FALSE(lineOf("dish").isSent());
  EXPECT_FALSE(lineOf("bread").isSent());
  EXPECT_EQ(orders().size(), ordersBefore);
  // Waiting without naming a product is treated as a caller's error: it throws, where the cases
  // above return false and show a message.
  EXPECT_THROW(send(lineOf("dish"), SendStrategy::afterProductReady), std::invalid_argument);
}

// The walk from drink goes to soup, back to drink and so on without meeting dish. If it stopped
// only on reaching its starting line it would never end, so it must also notice a line it has
// already visited, and it answers as for any cycle.
TEST_F(CartKitchenOrdersTest, TheCycleWalkEndsOnALoopItDidNotStartFrom) {
  add("dish");
  add("drink");
  add("soup");
  // Stored behind the checks, as lines removed since can leave it: drink and
  // soup await each other.
  std::shared_ptr<CartRepository> carts = f.container->read(cartRepositoryProvider);
  runUntilComplete(carts->updateItemSendStrategy(active().id, lineOf("drink").id, std::string("soup"), SendStrategy::afterProductReady));
  runUntilComplete(carts->updateItemSendStrategy(active().id, lineOf("soup").id, std::string("drink"), SendStrategy::afterProductReady));
  // Soup, the third line, is written last, so once it shows as sent both halves of the loop are
  // stored.
  f.waitFor(*cart, [](const CartStateViewModel& s) { return s.activeInstance().items[2].isSent(); }, "the loop stored");
  f.messages.clear();
  EXPECT_FALSE(send(lineOf("dish"), SendStrategy::afterProductReady, "drink"));
  EXPECT_EQ(f.messages, std::vector<std::string>{"A cyclic dependency is not allowed"});
}

TEST_F(CartKitchenOrdersTest, AStartedOrderLocksTheStrategyAndTheNotes) {
  add("dish");
  EXPECT_TRUE(send(lineOf("dish"), SendStrategy::immediate));
  const std::string order = orders()[0].id;
  setStatus(order, ComandaStatus::listo);
  f.messages.clear();
  // Immediate is the strategy the line already has, and it is refused as well: a started order
  // locks the choice even when nothing would change. Two attempts give the two messages compared
  // below.
  for (SendStrategy strategy : {SendStrategy::notSent, SendStrategy::immediate}) {
    EXPECT_FALSE(send(lineOf("dish"), strategy));
  }
  EXPECT_EQ(f.messages, std::vector<std::string>(2, "Cannot change the fire timing: the order is already being prepared"));
  EXPECT_FALSE(runUntilComplete(cart->cancelMarcha(lineOf("dish"))));
  EXPECT_EQ(f.statusOf(order), ComandaStatus::listo);
  EXPECT_TRUE(lineOf("dish").isSent());

  f.messages.clear();
  EXPECT_FALSE(runUntilComplete(cart->setItemNotes(lineOf("dish"), "más picante")));
  // Here the line's own sent mark refuses the note. The soup below is unsent and is refused for
  // its order's status, which is why the two messages differ.
  EXPECT_EQ(f.messages, std::vector<std::string>{"Cannot modify a product that has already been sent for preparation"});

  // An unsent line whose order (made elsewhere) has started keeps its notes too.
  add("soup");
  // The order is added through the fixture, so the line itself stays unsent.
  const std::string soupOrder = f.addComanda(active(), lineOf("soup"), ComandaStatus::enPreparacion);
  f.messages.clear();
  EXPECT_FALSE(runUntilComplete(cart->setItemNotes(lineOf("soup"), "tibia")));
  EXPECT_EQ(f.messages, std::vector<std::string>{"Cannot edit the note: the order is already being prepared"});
  EXPECT_EQ(itemsOf(soupOrder)[0].notes, std::nullopt);
}

TEST_F(CartKitchenOrdersTest, NotesAreTrimmedCarriedToUnstartedOrdersAndNotWrittenTwice) {
  add("soup");
  const std::string soupOrder = f.addComanda(active(), lineOf("soup"), ComandaStatus::pendiente);
  // The soup is unsent but already has an order, so one call has to update both the line and the
  // order's item.
  EXPECT_TRUE(runUntilComplete(cart->setItemNotes(lineOf("soup"), "  tibia ")));
  EXPECT_EQ(lineOf("soup").notes, "tibia");
  EXPECT_EQ(itemsOf(soupOrder)[0].notes, "tibia");
  EXPECT_EQ(f.interceptor->kitchenCalls, std::vector<std::string>{"comanda notes " + soupOrder + " soup tibia"});
  // Saving the same note again must leave this count alone, which shows that an unchanged note is
  // not logged.
  const std::size_t audits = f.auditDetails().size();
  EXPECT_TRUE(runUntilComplete(cart->setItemNotes(lineOf("soup"), "tibia")));
  EXPECT_EQ(f.auditDetails().size(), audits);
  // Blanks trim to nothing, and the note is then stored as absent and not as an empty string.
  EXPECT_TRUE(runUntilComplete(cart->setItemNotes(lineOf("soup"), "   ")));
  EXPECT_EQ(lineOf("soup").notes, std::nullopt);
  EXPECT_EQ(f.auditDetails().front(), "Nota Producto soup: (sin nota)");
}

TEST_F(CartKitchenOrdersTest, AnOrderTheUserMayNotCancelKeepsTheLineSent) {
  add("dish");
  EXPECT_TRUE(send(lineOf("dish"), SendStrategy::immediate));
  const std::string order = orders()[0].id;
  // The same user, now with a role that may not cancel kitchen orders.
  f.signIn("ana", UserRole::waiter);
  // Signing in again changes what the cart is built from, so the calls below wait until it has
  // come to rest under the new role.
  f.waitSettled(*cart);
  f.messages.clear();
  EXPECT_FALSE(send(lineOf("dish"), SendStrategy::notSent));
  EXPECT_FALSE(runUntilComplete(cart->cancelMarcha(lineOf("dish"))));
  EXPECT_EQ(f.statusOf(order), ComandaStatus::pendiente);
  // The line and its order have to agree: with the order still pendiente, a line marked unsent
  // could be sent a second time.
  EXPECT_TRUE(lineOf("dish").isSent());
  ASSERT_FALSE(f.messages.empty());
}

TEST(SendStrategyChoiceTest, SelectorValuesReadBackAsTheyWereShown) {
  CartItemViewModel line;
  EXPECT_EQ(sendStrategyChoiceOf(line), "notSent");
  line.sendStrategy = SendStrategy::afterProductReady;
  // With no awaited product the prefix stands alone, so the value still differs from the other
  // strategies.
  EXPECT_EQ(sendStrategyChoiceOf(line), "after:");
  line.dependsOnProductId = "p-7";
  EXPECT_EQ(sendStrategyChoiceOf(line), "after:p-7");
  EXPECT_EQ(parseSendStrategyChoice("after:p-7"),
            (SendStrategyChoice{.strategy = SendStrategy::afterProductReady, .awaitedProductId = "p-7"}));
  EXPECT_EQ(parseSendStrategyChoice("immediate"), SendStrategyChoice{.strategy = SendStrategy::immediate});
  // A default-constructed choice means notSent with no awaited product.
  EXPECT_EQ(parseSendStrategyChoice("notSent"), SendStrategyChoice{});
  // An unknown value gives no choice at all and does not fall back to notSent.
  EXPECT_EQ(parseSendStrategyChoice("later"), std::nullopt);
}

}  // namespace
}  // namespace tarvex::testing
