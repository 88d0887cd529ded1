// SPDX-License-Identifier: MIT
#include "presentation/pos/cart_notifier.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/daos/cart_dao.h"
#include "data/daos/pre_sales_dao.h"
#include "data/tables/customers.h"
#include "presentation/pos/cart_providers.h"
#include "repositories/cart/cart_repository_provider.h"
#include "presentation/pos/cart_fixture.h"

namespace tarvex::testing {
namespace {

// A copy: the state is replaced by every rebuild while the main loop runs.
CartInstanceViewModel activeOf(CartNotifier& cart) { return cart.requireState().activeInstance(); }

// Counts the rows in the database and not the carts in the state, where the unsaved placeholder
// would be counted too. The cast to a signed type allows comparison with plain integer literals.
std::int64_t storedInstances(CartFixture& f, const std::string& userId) {
  return static_cast<std::int64_t>(runUntilComplete(f.database->cartDao().getCartInstancesForUser(userId)).size());
}

TEST(CartNotifierBuildTest, SignedOutShowsThePlaceholderAndStoresNothing) {
  CartFixture f;
  std::shared_ptr<CartNotifier> cart = f.openCart();
  const CartStateViewModel& state = cart->requireState();
  ASSERT_EQ(state.instances.size(), 1u);
  // The empty id is what marks the placeholder; other tests wait for it to be replaced before they
  // touch the cart.
  EXPECT_EQ(state.activeInstance().id, "");
  EXPECT_EQ(state.activeInstance().name, "Cliente 1");
  EXPECT_TRUE(state.activeInstance().isActive);
  EXPECT_EQ(storedInstances(f, "ana"), 0);
}

TEST(CartNotifierBuildTest, FirstCartIsStoredOnceWithOnePreSaleWhateverTheRebuilds) {
  CartFixture f;
  std::shared_ptr<CartNotifier> cart = f.openCart();
  // The cart is opened before anyone signs in, so the first stored cart has to come from a rebuild
  // and not from the initial build.
  f.signIn("ana", UserRole::admin);
  // A change of taxes and of mode while the first cart is being made: more rebuilds.
  runUntilComplete(f.database->taxes().insert(TaxesCompanion::insert("IVA", {.rate = 16.0})));
  f.waitFor(*cart, [](const CartStateViewModel& s) { return !s.instances.empty() && !s.instances[0].id.empty(); },
            "the first cart");
  // The tax appearing proves that a rebuild has taken place since the insert; counting the stored
  // carts sooner could miss a duplicate.
  f.waitFor(*cart, [](const CartStateViewModel& s) { return s.instances[0].activeTaxes.size() == 1; }, "the tax");
  EXPECT_EQ(storedInstances(f, "ana"), 1);
  // activeOf returns a copy, and binding it to a const reference keeps that copy alive to the end
  // of the test.
  const CartInstanceViewModel& first = activeOf(*cart);
  EXPECT_EQ(first.name, "Cliente 1");
  // The stored default name stays "Cliente 1" whatever the language; displayName turns it into the
  // text shown.
  EXPECT_EQ(first.displayName(), "Customer 1");
  ASSERT_TRUE(first.preSaleId);
  // Looked up by the cart's id and then compared with the id the cart holds, so the link is
  // checked from both sides.
  const auto preSale = runUntilComplete(f.database->preSalesDao().getPreSaleByCartInstanceId(first.id));
  ASSERT_TRUE(preSale);
  EXPECT_EQ(preSale->id, *first.preSaleId);
}

TEST(CartNotifierBuildTest, NoCartMarkedActiveMakesTheFirstActiveAndAddInstanceSwitchesToTheNewOne) {
  CartFixture f;
  f.signIn("ana", UserRole::admin);
  std::shared_ptr<CartNotifier> cart = f.openCart();
  f.waitFor(*cart, [](const CartStateViewModel& s) { return !s.instances[0].id.empty(); }, "the first cart");
  // Kept now, because activeOf gives the new cart after the switch.
  const std::string firstId = activeOf(*cart).id;

  runUntilComplete(cart->addInstance("Mesa 2"));
  // Waits for the index and for the cart's own mark: the index can move before the stored mark has
  // come back.
  f.waitFor(*cart, [](const CartStateViewModel& s) { return s.instances.size() == 2 && s.activeInstanceIndex == 1 && s.instances[1].isActive; },
            "the new cart active");
  EXPECT_EQ(activeOf(*cart).name, "Mesa 2");
  EXPECT_FALSE(runUntilComplete(f.database->cartDao().getCartInstanceById(firstId))->isActive);
  EXPECT_EQ(f.auditDetails().front(), "Nueva instancia: Mesa 2");

  // Nothing marked active in the store: the first cart is the one worked on.
  std::shared_ptr<CartRepository> carts = f.container->read(cartRepositoryProvider);
  CartInstance second = *runUntilComplete(carts->getCartInstanceById(activeOf(*cart).id));
  second.isActive = false;
  // The mark is taken off through the repository, so no cart is marked and the state has to fall
  // back to index 0 by itself.
  runUntilComplete(carts->updateCartInstance(second));
  f.waitFor(*cart, [](const CartStateViewModel& s) { return s.activeInstanceIndex == 0; }, "the first cart active");
}

// ---- Adding ----------------------------------------------------------------------

class CartAddTest : public ::testing::Test {
 protected:
  // Gives two products ten units each and one product none, then waits for a stored cart. Nothing
  // is added here, so the tests start with an empty cart that the interceptor has not yet been
  // told of.
  void SetUp() override {
    f.addProduct("cafe", 1.5, 10);
    f.addProduct("te", 2, 10);
    f.addProduct("agotado", 3, 0);
    f.signIn("ana", UserRole::admin);
    cart = f.openCart();
    f.waitFor(*cart, [](const CartStateViewModel& s) { return !s.instances[0].id.empty(); }, "the first cart");
  }
  CartFixture f;
  std::shared_ptr<CartNotifier> cart;
};

TEST_F(CartAddTest, QuickAdditionsRunOneAfterAnotherInCallOrder) {
  auto first = cart->addToCart(f.product("cafe"));
  auto second = cart->addToCart(f.product("cafe"));
  auto third = cart->addToCart(f.product("te"));
  // Awaited last first: the queue, not the awaits, gives the order.
  runUntilComplete(std::move(third));
  runUntilComplete(std::move(second));
  runUntilComplete(std::move(first));
  f.waitFor(*cart, [](const CartStateViewModel& s) { return s.instances[0].items.size() == 2; }, "two lines");
  const CartInstanceViewModel& active = activeOf(*cart);
  EXPECT_EQ(active.items[0].product.id, "cafe");
  EXPECT_EQ(active.items[0].quantity, 2);
  EXPECT_EQ(active.items[1].product.id, "te");
  // Two cafe at 1.50 and one te at 2.00 make 5.00; each unit added has also left the stock, giving
  // 10 - 2 = 8 and 10 - 1 = 9.
  EXPECT_DOUBLE_EQ(active.grandTotal(), 5.0);
  EXPECT_DOUBLE_EQ(f.stockOf("cafe"), 8);
  EXPECT_DOUBLE_EQ(f.stockOf("te"), 9);
  // The create belongs to the first addition and not to SetUp: a stored cart is handed over when
  // it gets its first line. Each line call carries the line's new quantity and not the unit added,
  // hence x1 and then x2 for cafe.
  const std::vector<std::string> expected{"create " + active.id + " active", "line cafe x1", "line cafe x2",
                                          "line te x1"};
  EXPECT_EQ(f.interceptor->calls, expected);
}

TEST_F(CartAddTest, ProductWithoutStockIsRefusedAndNothingIsWritten) {
  runUntilComplete(cart->addToCart(f.product("agotado")));
  EXPECT_EQ(f.messages, std::vector<std::string>{"No products available"});
  EXPECT_TRUE(activeOf(*cart).items.empty());
  EXPECT_TRUE(f.auditDetails().empty());
  // Not even the cart's creation was handed over, so the stock is checked before that step.
  EXPECT_TRUE(f.interceptor->calls.empty());
}

TEST_F(CartAddTest, AddingToASentLineStartsANewLine) {
  runUntilComplete(cart->addToCart(f.product("cafe")));
  const std::string lineId = activeOf(*cart).items[0].id;
  // Written through the repository, so the line becomes sent without a kitchen order being made.
  runUntilComplete(f.container->read(cartRepositoryProvider)
                       ->updateItemSendStrategy(activeOf(*cart).id, lineId, std::nullopt, SendStrategy::immediate));
  // Without this wait the next addition could still see an unsent line and raise it to 2.
  f.waitFor(*cart, [](const CartStateViewModel& s) { return s.instances[0].items[0].isSent(); }, "the sent line");
  runUntilComplete(cart->addToCart(f.product("cafe")));
  f.waitFor(*cart, [](const CartStateViewModel& s) { return s.instances[0].items.size() == 2; }, "a second line");
  EXPECT_EQ(activeOf(*cart).items[0].quantity, 1);
  EXPECT_EQ(activeOf(*cart).items[1].quantity, 1);
}

TEST_F(CartAddTest, AFailedAdditionGivesTheReservedUnitBack) {
  // The cart goes from the store behind the state holder's back (no watcher
  // hears it), so storing the line fails after the unit was reserved.
  const std::string instanceId = activeOf(*cart).id;
  // The empty TableSet reports no table as changed, so the notifier goes on showing a cart whose
  // row is gone.
  runUntilComplete(f.database->run(TableSet{}, [instanceId](DatabaseSession& session) {
    session.execute("DELETE FROM cart_instances WHERE id = '" + instanceId + "'");
  }));
  // A storage error reaches the caller as an exception, whereas a product out of stock is reported
  // as a message and the call completes.
  EXPECT_ANY_THROW(runUntilComplete(cart->addToCart(f.product("cafe"))));
  EXPECT_DOUBLE_EQ(f.stockOf("cafe"), 10);

  // The queue goes on after a failure.
  f.interceptor->calls.clear();
  // The cart's row is still missing, so a stocked product could not be stored either. The sold-out
  // one is refused before that point, which is enough to show that the queue still runs.
  runUntilComplete(cart->addToCart(f.product("agotado")));
  EXPECT_EQ(f.messages.back(), "No products available");
}

TEST_F(CartAddTest, AFailedFirstHandOverUndoesTheAddition) {
  struct Case {
    const char* what;
    bool lineExists;
  };
  for (const Case& c : {Case{"a new line goes", false}, Case{"an existing line gets its quantity back", true}}) {
    // Each case has its own fixture because it needs a cart that has never been handed over; the
    // class's f is not used here.
    CartFixture g;
    g.addProduct("cafe", 1.5, 10);
    g.signIn("ana", UserRole::admin);
    std::shared_ptr<CartNotifier> holder = g.openCart();
    g.waitFor(*holder, [](const CartStateViewModel& s) { return !s.instances[0].id.empty(); }, "the first cart");
    const std::string instanceId = activeOf(*holder).id;
    if (c.lineExists) {
      // Adding through the repository neither hands the cart over nor takes stock, so the stock is
      // still 10 and the create is still to come.
      runUntilComplete(g.container->read(cartRepositoryProvider)->addItem(instanceId, "cafe", 2));
      g.waitFor(*holder, [](const CartStateViewModel& s) { return s.instances[0].items.size() == 1; }, "the line");
    }
    g.interceptor->failInstanceCreate = true;
    // The failed hand-over does not throw here: the addition is undone and the call completes with
    // a message.
    runUntilComplete(holder->addToCart(g.product("cafe")));
    g.waitFor(
        *holder,
        [&](const CartStateViewModel& s) {
          return c.lineExists ? s.instances[0].items.size() == 1 && s.instances[0].items[0].quantity == 2
                              : s.instances[0].items.empty();
        },
        c.what);
    // One unit was reserved and returned, so both cases end at 10; the 2 units put in through the
    // repository never counted against the stock.
    EXPECT_DOUBLE_EQ(g.stockOf("cafe"), 10) << c.what;
    EXPECT_EQ(g.messages, std::vector<std::string>{"Server connection error"}) << c.what;
    // Nothing was written, so nothing was added to the log either.
    EXPECT_TRUE(g.auditDetails().empty()) << c.what;

    // The cart was not handed over, so the next addition tries again.
    g.interceptor->failInstanceCreate = false;
    runUntilComplete(holder->addToCart(g.product("cafe")));
    // A successful retry ends at 2 + 1 = 3 for the existing line and at 1 for the new one; any
    // other number would mean the failed attempt left something behind.
    EXPECT_EQ(g.interceptor->calls.back(), std::string("line cafe x") + (c.lineExists ? "3" : "1")) << c.what;
  }
}

// ---- Taking away and emptying, with kitchen orders ---------------------------------------

/// One line of 3 cafe, sent, with a kitchen order of the given status.
std::string sentLineWithOrder(CartFixture& f, CartNotifier& cart, ComandaStatus status) {
  // Three units take the stock from 10 to 7, the figure the callers check when a removal is
  // refused.
  for (int i = 0; i < 3; ++i) runUntilComplete(cart.addToCart(f.product("cafe")));
  const CartInstanceViewModel& active = activeOf(cart);
  // The strategy is written past the notifier, so no order arises from it and the one added below
  // is the line's only order, with the status the test wants.
  runUntilComplete(f.container->read(cartRepositoryProvider)
                       ->updateItemSendStrategy(active.id, active.items[0].id, std::nullopt, SendStrategy::immediate));
  f.waitFor(
      cart,
      [](const CartStateViewModel& s) { return !s.activeInstance().items.empty() && s.activeInstance().items[0].isSent(); },
      "the sent line");
  return f.addComanda(activeOf(cart), activeOf(cart).items[0], status);
}

class CartRemovalTest : public CartAddTest {
 protected:
  // The member hides the free function of the same name, so the call has to be qualified to reach
  // it.
  std::string sentLineWithOrder(ComandaStatus status) { return testing::sentLineWithOrder(f, *cart, status); }
};

// Each case puts a sent line with an order before the two ways of removing it. removeFromCart is
// refused in every case because the line is sent. removeLine depends on whether the order can be
// cancelled, and line, order and stock must then either all change or all stay.
TEST(CartNotifierRemovalTest, RemovingASentLineIsDoneOnlyWhenItsOrderIsCancelled) {
  struct Case {
    const char* what;
    ComandaStatus status;
    UserRole role;
    bool removed;
    std::string message;
    ComandaStatus orderAfter;
  };
  const std::vector<Case> cases = {
      {"an unstarted order is cancelled", ComandaStatus::pendiente, UserRole::admin, true, "",
       ComandaStatus::cancelado},
      {"an order in preparation keeps the line", ComandaStatus::enPreparacion, UserRole::admin, false,
       "Cannot remove a product that is already in preparation", ComandaStatus::enPreparacion},
      {"a waiter may not cancel the order", ComandaStatus::bloqueado, UserRole::waiter, false,
       "You don't have permission to manage order status", ComandaStatus::bloqueado},
  };
  for (const Case& c : cases) {
    CartFixture f;
    f.addProduct("cafe", 1.5, 10);
    f.signIn("ana", UserRole::admin);
    std::shared_ptr<CartNotifier> cart = f.openCart();
    f.waitFor(*cart, [](const CartStateViewModel& s) { return !s.instances[0].id.empty(); }, "the first cart");
    const std::string order = sentLineWithOrder(f, *cart, c.status);
    const CartItemViewModel line = activeOf(*cart).items[0];
    // The order was set up as admin; the same user now gets the role under test and so keeps the
    // same cart.
    f.signIn("ana", c.role);
    f.waitSettled(*cart);

    EXPECT_FALSE(runUntilComplete(cart->removeFromCart(line))) << c.what;
    EXPECT_EQ(f.messages.back(), "Cannot modify a product that has already been sent for preparation") << c.what;

    EXPECT_EQ(runUntilComplete(cart->removeLine(line)), c.removed) << c.what;
    // In the successful case the last message is still the one from removeFromCart, so there is
    // nothing new to compare.
    if (!c.message.empty()) {
      EXPECT_EQ(f.messages.back(), c.message) << c.what;
    }
    EXPECT_EQ(f.statusOf(order), c.orderAfter) << c.what;
    // The 3 units come back only with the removal: 7 + 3 = 10, otherwise the stock stays at 7.
    EXPECT_DOUBLE_EQ(f.stockOf("cafe"), c.removed ? 10 : 7) << c.what;
    f.waitFor(*cart, [&](const CartStateViewModel& s) { return s.activeInstance().items.empty() == c.removed; },
              c.what);
  }
}

TEST_F(CartRemovalTest, RemoveFromCartTakesOneUnitAndTheLastUnitTakesTheLine) {
  runUntilComplete(cart->addToCart(f.product("cafe")));
  runUntilComplete(cart->addToCart(f.product("cafe")));
  f.interceptor->calls.clear();
  EXPECT_TRUE(runUntilComplete(cart->removeFromCart(activeOf(*cart).items[0])));
  EXPECT_EQ(activeOf(*cart).items[0].quantity, 1);
  EXPECT_TRUE(runUntilComplete(cart->removeFromCart(activeOf(*cart).items[0])));
  f.waitFor(*cart, [](const CartStateViewModel& s) { return s.instances[0].items.empty(); }, "no line");
  EXPECT_DOUBLE_EQ(f.stockOf("cafe"), 10);
  // Taking the last unit is handed over as quantity 0 and not as a call of another kind.
  EXPECT_EQ(f.interceptor->calls, (std::vector<std::string>{"line cafe x1", "line cafe x0"}));
  // A line that is no longer there counts as removed.
  EXPECT_TRUE(runUntilComplete(cart->removeLine(CartItemViewModel{.id = "gone"})));
}

TEST_F(CartRemovalTest, ClearingIsRefusedWhileAnOrderCannotBeCancelled) {
  const std::string order = sentLineWithOrder(ComandaStatus::pendiente);
  // Applied so that the cart has something besides its line to lose when it is cleared.
  runUntilComplete(cart->applyGlobalDiscount(DiscountType::percentage, 10));
  f.signIn("ana", UserRole::waiter);
  f.waitSettled(*cart);
  // The refusal has to come before anything is undone: order, stock and line are all checked as
  // unchanged.
  runUntilComplete(cart->clearCart());
  EXPECT_EQ(f.messages.back(), "You don't have permission to manage order status");
  EXPECT_EQ(f.statusOf(order), ComandaStatus::pendiente);
  EXPECT_DOUBLE_EQ(f.stockOf("cafe"), 7);
  EXPECT_EQ(activeOf(*cart).items.size(), 1u);

  f.signIn("ana", UserRole::admin);
  f.waitSettled(*cart);
  // Taken before clearing, to show that the cart is emptied in place: it keeps its id and its
  // pre-sale and is not replaced by a new cart.
  const CartInstanceViewModel before = activeOf(*cart);
  runUntilComplete(cart->clearCart());
  EXPECT_EQ(f.statusOf(order), ComandaStatus::cancelado);
  EXPECT_DOUBLE_EQ(f.stockOf("cafe"), 10);
  f.waitFor(*cart, [](const CartStateViewModel& s) { return s.instances[0].items.empty(); }, "an empty cart");
  const CartInstanceViewModel& after = activeOf(*cart);
  EXPECT_EQ(after.id, before.id);
  EXPECT_EQ(after.preSaleId, before.preSaleId);
  EXPECT_FALSE(after.discountType);
  EXPECT_EQ(f.auditDetails().front(), "Carrito vaciado");
}

TEST_F(CartRemovalTest, ClearingWithoutRestoringKeepsTheStockTaken) {
  runUntilComplete(cart->addToCart(f.product("te")));
  // With restoreStock off the unit stays taken, so te remains at 10 - 1 = 9 although its line is
  // gone.
  runUntilComplete(cart->clearCart({.cancelComandas = false, .restoreStock = false}));
  f.waitFor(*cart, [](const CartStateViewModel& s) { return s.instances[0].items.empty(); }, "an empty cart");
  EXPECT_DOUBLE_EQ(f.stockOf("te"), 9);
}

// ---- Whole carts -----------------------------------------------------------------------

TEST_F(CartRemovalTest, RemovingACartCancelsItsOrdersOrIsRefusedWithEverythingKept) {
  runUntilComplete(cart->addInstance("Mesa 2"));
  f.waitFor(*cart, [](const CartStateViewModel& s) { return s.instances.size() == 2 && s.activeInstanceIndex == 1 && s.instances[1].isActive; },
            "the second cart");
  // The helper works on the active cart, so the line and its order belong to "Mesa 2" and the
  // first cart stays empty.
  const std::string order = sentLineWithOrder(ComandaStatus::pendiente);
  // A copy, because its id is still needed once the cart has left the state.
  const CartInstanceViewModel doomed = activeOf(*cart);

  f.signIn("ana", UserRole::waiter);
  f.waitSettled(*cart);
  runUntilComplete(cart->removeInstance(activeOf(*cart)));
  EXPECT_EQ(f.messages.back(), "You don't have permission to manage order status");
  EXPECT_EQ(f.statusOf(order), ComandaStatus::pendiente);
  EXPECT_DOUBLE_EQ(f.stockOf("cafe"), 7);
  // The refused removal has to leave the cart's row in the store and not merely its line and
  // order.
  EXPECT_TRUE(runUntilComplete(f.database->cartDao().getCartInstanceById(doomed.id)));

  f.signIn("ana", UserRole::admin);
  f.waitSettled(*cart);
  f.interceptor->calls.clear();
  runUntilComplete(cart->removeInstance(activeOf(*cart)));
  EXPECT_EQ(f.statusOf(order), ComandaStatus::cancelado);
  EXPECT_DOUBLE_EQ(f.stockOf("cafe"), 10);
  f.waitFor(*cart, [](const CartStateViewModel& s) { return s.instances.size() == 1; }, "one cart left");
  // The removed cart was the last: the one before it takes its place and its mark.
  const std::string remaining = activeOf(*cart).id;
  // Read from the store, since the state would show an active cart by its index even with no mark
  // stored.
  EXPECT_TRUE(runUntilComplete(f.database->cartDao().getCartInstanceById(remaining))->isActive);
  // The remaining cart is marked active before the other is deleted, so at no point in this
  // sequence is there no active cart.
  EXPECT_EQ(f.interceptor->calls,
            (std::vector<std::string>{"update " + remaining + " active", "delete " + doomed.id}));

  // The last cart stays.
  runUntilComplete(cart->removeInstance(activeOf(*cart)));
  // Removing the only cart completes without an exception and leaves its row, so the user still
  // has a cart to work on.
  EXPECT_EQ(storedInstances(f, "ana"), 1);
}

// With no service to cancel orders, clearCart must refuse outright. The order stays pendiente, the
// one unit stays taken (10 - 1 = 9) and the line remains; the user gets some message, whose
// wording is not fixed here.
TEST(CartNotifierServiceTest, WithoutTheKitchenServiceNoCartWithOrdersIsRemoved) {
  CartFixture f(/*withComandaService=*/false);
  f.addProduct("cafe", 1.5, 10);
  f.signIn("ana", UserRole::admin);
  std::shared_ptr<CartNotifier> cart = f.openCart();
  f.waitFor(*cart, [](const CartStateViewModel& s) { return !s.instances[0].id.empty(); }, "the first cart");
  runUntilComplete(cart->addToCart(f.product("cafe")));
  const std::string order = f.addComanda(activeOf(*cart), activeOf(*cart).items[0], ComandaStatus::pendiente);
  runUntilComplete(cart->clearCart());
  EXPECT_EQ(f.statusOf(order), ComandaStatus::pendiente);
  EXPECT_DOUBLE_EQ(f.stockOf("cafe"), 9);
  EXPECT_EQ(activeOf(*cart).items.size(), 1u);
  ASSERT_FALSE(f.messages.empty());
}

TEST_F(CartAddTest, SwitchingFindsAStaleCopyByIdAndIgnoresACartThatIsGone) {
  runUntilComplete(cart->addInstance("Mesa 2"));
  f.waitFor(*cart, [](const CartStateViewModel& s) { return s.instances.size() == 2 && s.activeInstanceIndex == 1 && s.instances[1].isActive; },
            "the second cart");
  CartInstanceViewModel stale = cart->requireState().instances[0];
  // The changed name makes this copy differ from the cart in the state, so a search by whole value
  // would not find it.
  stale.name = "renamed since";
  f.interceptor->calls.clear();
  runUntilComplete(cart->switchInstance(stale));
  // Checked without a wait: the index has moved by the time the call completes, and the wait below
  // is for the stored mark to agree.
  EXPECT_EQ(cart->requireState().activeInstanceIndex, 0);
  // The old cart is marked inactive before the new one is marked active, so this sequence never
  // leaves two active carts.
  EXPECT_EQ(f.interceptor->calls, (std::vector<std::string>{"update " + cart->requireState().instances[1].id +
                                                                " inactive",
                                                            "update " + stale.id + " active"}));
  f.waitFor(*cart, [](const CartStateViewModel& s) { return s.activeInstanceIndex == 0; }, "the stored mark");

  // An unknown id is ignored; the index stays on an existing cart, which the last check confirms
  // by reading it.
  runUntilComplete(cart->switchInstance(CartInstanceViewModel{.id = "gone"}));
  EXPECT_EQ(cart->requireState().activeInstanceIndex, 0);
  EXPECT_NO_THROW(activeOf(*cart));
}

// ---- Discount and customer -----------------------------------------------------------------

TEST_F(CartAddTest, DiscountsAreCheckedBeforeTheyAreStored) {
  runUntilComplete(cart->addToCart(f.product("te")));  // 2.00
  struct Case {
    DiscountType type;
    double value;
    std::string message;  // empty: applied
    double grandTotal;
  };
  // The limit of 100 applies to percentages alone: a fixed 150 on a total of 2.00 is accepted and
  // the total stops at 0, not at -148. The last case takes 25% of 2.00, which is 0.50, and leaves
  // 1.50.
  const std::vector<Case> cases = {
      {DiscountType::percentage, 150, "Discount cannot exceed 100%", 2},
      {DiscountType::fixed, -1, "Discount cannot be negative", 2},
      {DiscountType::percentage, -5, "Discount cannot be negative", 2},
      {DiscountType::percentage, 100, "", 0},
      {DiscountType::fixed, 150, "", 0},
      {DiscountType::percentage, 25, "", 1.5},
  };
  for (const Case& c : cases) {
    // Starts each case from the full 2.00, so a refused discount cannot pass by showing the total
    // of the case before it.
    runUntilComplete(cart->clearGlobalDiscount());
    f.messages.clear();
    runUntilComplete(cart->applyGlobalDiscount(c.type, c.value));
    EXPECT_EQ(f.messages.empty() ? "" : f.messages.back(), c.message) << c.value;
    // Exact comparison of doubles works here because 0, 1.5 and 2 all have exact binary forms.
    f.waitFor(*cart, [&](const CartStateViewModel& s) { return s.instances[0].grandTotal() == c.grandTotal; },
              "the total after " + std::to_string(c.value));
  }
  // The last case is the newest entry, as nothing is cleared after it; the value is logged with
  // two decimals.
  EXPECT_EQ(f.auditDetails().front(), "Descuento global: percentage 25.00");
}

TEST_F(CartAddTest, ACustomersDefaultDiscountReplacesTheCartsAndGoesWithIt) {
  runUntilComplete(f.database->customers().insert(CustomersCompanion::insert(
      "Eva", {.id = std::string("eva"), .defaultDiscountType = std::string("percentage"), .defaultDiscountValue = 10.0})));
  // Has no default discount, so choosing this customer must leave the cart with none.
  runUntilComplete(f.database->customers().insert(CustomersCompanion::insert("Ivo", {.id = std::string("ivo")})));
  runUntilComplete(cart->applyGlobalDiscount(DiscountType::fixed, 1));
  struct Case {
    const char* customer;
    std::optional<DiscountType> type;
    double value;
  };
  // The order matters: eva has to replace the fixed discount of 1 set above, and ivo then has to
  // remove the 10% that came with eva.
  for (const Case& c : {Case{"eva", DiscountType::percentage, 10}, Case{"ivo", std::nullopt, 0}}) {
    runUntilComplete(cart->selectCustomer(c.customer, c.customer));
    f.waitFor(
        *cart,
        [&](const CartStateViewModel& s) {
          return s.instances[0].selectedCustomerId == c.customer && s.instances[0].discountType == c.type &&
                 s.instances[0].discountValue == c.value;
        },
        c.customer);
  }
  // This discount is set by hand after the customer was chosen, and still goes when the customer
  // is cleared.
  runUntilComplete(cart->applyGlobalDiscount(DiscountType::fixed, 1));
  runUntilComplete(cart->clearSelectedCustomer());
  f.waitFor(*cart,
            [](const CartStateViewModel& s) { return !s.instances[0].selectedCustomerId && !s.instances[0].discountType; },
            "no customer, no discount");
  // Discount and customer are gone in the same update, so this last call never shows one without
  // the other.
  EXPECT_EQ(f.interceptor->calls.back(), "update " + activeOf(*cart).id + " discount none customer none");
}

}  // namespace
}  // namespace tarvex::testing

namespace tarvex::testing {
namespace {

// Covers removing a cart that stands before the active one. The active cart moves from position 2
// to 1, and an index left at 2 would point past the end of the two carts that remain.
TEST_F(CartAddTest, RemovingAnInactiveCartKeepsTheActiveOneAtItsNewPosition) {
  runUntilComplete(cart->addInstance("Mesa 2"));
  runUntilComplete(cart->addInstance("Mesa 3"));
  f.waitFor(
      *cart,
      [](const CartStateViewModel& s) {
        return s.instances.size() == 3 && s.activeInstanceIndex == 2 && s.instances[2].isActive;
      },
      "the third cart active");
  // The id is kept because the position is about to change; it alone can show that the same cart
  // is still active.
  const std::string activeId = activeOf(*cart).id;
  runUntilComplete(cart->removeInstance(cart->requireState().instances[0]));
  f.waitFor(*cart, [](const CartStateViewModel& s) { return s.instances.size() == 2; }, "two carts");
  EXPECT_EQ(cart->requireState().activeInstanceIndex, 1);
  EXPECT_EQ(activeOf(*cart).id, activeId);
  // The log names the removed cart by its stored name, not by the translated one shown on screen.
  EXPECT_EQ(f.auditDetails().front(), "Instancia eliminada: Cliente 1");
}

}  // namespace
}  // namespace tarvex::testing
