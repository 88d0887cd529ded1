// SPDX-License-Identifier: MIT
// Carts whose pre-sale can be neither found nor made (a client's server that
// answers without one), the catalogue's hooks and an operation that outlives
// its screen.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

#include "core/errors/state_error.h"
#include "data/daos/cart_dao.h"
#include "data/daos/pre_sales_dao.h"
#include "presentation/pos/cart_fixture.h"
#include "repositories/pre_sales/local_pre_sale_repository.h"
#include "repositories/pre_sales/pre_sale_repository_provider.h"

namespace tarvex::testing {
namespace {

/// The local pre-sales, except for the carts named in `without`, which get none.
class PreSalesWithGaps final : public PreSaleRepository {
 public:
  explicit PreSalesWithGaps(std::shared_ptr<PreSaleRepository> real) : real_(std::move(real)) {}
  Task<std::string> createPreSale(std::optional<std::string> cartInstanceId) override {
    // The empty id is returned without calling the real repository, so no row is written. A call
    // without a cart id skips this check and is passed on.
    if (cartInstanceId && without.contains(*cartInstanceId)) return readyTask(std::string());
    return real_->createPreSale(std::move(cartInstanceId));
  }
  Task<std::optional<PreSale>> getByCartInstanceId(std::string cartInstanceId) override {
    // The lookup has to be closed as well as the creation, or a pre-sale already stored for the
    // cart would still be found.
    if (without.contains(cartInstanceId)) return readyTask(std::optional<PreSale>());
    return real_->getByCartInstanceId(std::move(cartInstanceId));
  }
  Task<std::optional<PreSale>> getById(std::string id) override { return real_->getById(std::move(id)); }
  Task<void> resetToActive(std::string id) override { return real_->resetToActive(std::move(id)); }

  // Consulted on each call, so a test can fill it once the cart ids are known.
  std::set<std::string> without;

 private:
  std::shared_ptr<PreSaleRepository> real_;
};

class CartPreSalesTest : public ::testing::Test {
 protected:
  // Each test sets `gaps` before the state holder first reads the pre-sales.
  CartPreSalesTest()
      : f(true, {preSaleRepositoryProvider.overrideWith([this](Ref&) -> std::shared_ptr<PreSaleRepository> {
          // Read when the provider is built, not when the fixture is constructed; at that point
          // the pointer is still null.
          return gaps;
        })}) {}
  // Writes through the DAO instead of the notifier, which lets a test mark several carts active
  // before any screen opens. The owner is "ana", so the tests have to sign in under that name to
  // see these carts.
  std::string storeCart(const std::string& name, bool active) {
    const std::string id = runUntilComplete(f.database->cartDao().createCartInstance("ana", name));
    if (active) {
      CartInstance row = *runUntilComplete(f.database->cartDao().getCartInstanceById(id));
      row.isActive = true;
      runUntilComplete(f.database->cartDao().updateCartInstance(row));
    }
    return id;
  }

  // Declared before `f`, so it already exists while the fixture is constructed and is destroyed
  // after it.
  std::shared_ptr<PreSalesWithGaps> gaps;
  CartFixture f;
};

TEST_F(CartPreSalesTest, ACartWithoutPreSaleIsLeftOutAndTheActiveFallsToAnotherMarkedOne) {
  // The DAO pointer shares ownership of the database rather than owning the DAO itself, so the
  // database stays alive as long as the repository uses it.
  gaps = std::make_shared<PreSalesWithGaps>(
      std::make_shared<LocalPreSaleRepository>(std::shared_ptr<PreSalesDao>(f.database, &f.database->preSalesDao()),
                                               f.interceptor));
  const std::string first = storeCart("A", false);
  // B and C are both marked active, and B is the one about to lose its pre-sale.
  const std::string lost = storeCart("B", true);
  const std::string marked = storeCart("C", true);
  gaps->without = {lost};
  f.signIn("ana", UserRole::admin);
  std::shared_ptr<CartNotifier> cart = f.openCart();
  f.waitFor(*cart, [](const CartStateViewModel& s) { return s.instances.size() == 2; }, "two carts");
  EXPECT_EQ(cart->requireState().instances[0].id, first);
  // The active cart becomes C because it is marked, not A because it comes first in the list.
  EXPECT_EQ(cart->requireState().activeInstance().id, marked);
  // Opening the cart created the missing pre-sale for A, while the refused cart left no row
  // behind.
  EXPECT_TRUE(runUntilComplete(f.database->preSalesDao().getPreSaleByCartInstanceId(first)));
  EXPECT_FALSE(runUntilComplete(f.database->preSalesDao().getPreSaleByCartInstanceId(lost)));
}

TEST_F(CartPreSalesTest, WhenNoCartHasAPreSaleTheOperationsFailInsteadOfCrashing) {
  gaps = std::make_shared<PreSalesWithGaps>(
      std::make_shared<LocalPreSaleRepository>(std::shared_ptr<PreSalesDao>(f.database, &f.database->preSalesDao()),
                                               f.interceptor));
  f.addProduct("cafe", 1, 5);
  // The only cart is refused, so the state ends up with no instances at all.
  gaps->without = {storeCart("A", true)};
  f.signIn("ana", UserRole::admin);
  std::shared_ptr<CartNotifier> cart = f.openCart();
  EXPECT_TRUE(cart->requireState().instances.empty());
  EXPECT_THROW(runUntilComplete(cart->addToCart(f.product("cafe"))), StateError);
  // The add fails before any stock is taken: the 5 units are all still there.
  EXPECT_DOUBLE_EQ(f.stockOf("cafe"), 5);
  EXPECT_THROW(runUntilComplete(cart->clearCart()), StateError);
  // Switching to or removing a cart the state does not hold completes without an error, unlike the
  // operations that need an active cart.
  EXPECT_NO_THROW(runUntilComplete(cart->switchInstance(CartInstanceViewModel{.id = "x"})));
  EXPECT_NO_THROW(runUntilComplete(cart->removeInstance(CartInstanceViewModel{.id = "x"})));
}

TEST(CartHooksTest, AreaAndProductChangesReachTheLinesAtOnceAndOnlyWhenTheyMatch) {
  CartFixture f;
  f.addProduct("cafe", 1.5, 10);
  f.addProduct("te", 2, 10);
  f.signIn("ana", UserRole::admin);
  std::shared_ptr<CartNotifier> cart = f.openCart();
  // The state first shows a cart with an empty id; the lines are added only once it has a real
  // one.
  f.waitFor(*cart, [](const CartStateViewModel& s) { return !s.instances[0].id.empty(); }, "the first cart");
  runUntilComplete(cart->addToCart(f.product("cafe")));
  runUntilComplete(cart->addToCart(f.product("te")));
  f.waitFor(*cart, [](const CartStateViewModel& s) { return s.activeInstance().items.size() == 2; }, "two lines");
  ProductViewModel dearer = f.product("te");
  // The new price exists only in this copy and is not written to the database, so the lines can
  // get it only through the call to refreshProductInCart below.
  dearer.unitaryPriceSell = 3;
  f.waitFor(*cart, [](const CartStateViewModel& s) { return s.activeInstance().items.size() == 2; }, "two lines");

  std::vector<CartState> published;
  Subscription heard = cart->stream().listen([&](const CartState& s) { published.push_back(s); });
  // Drops whatever was published on subscribing, so that the counts below cover only the calls
  // that follow.
  published.clear();
  // No line belongs to "bar", so nothing may be published, not even an equal state.
  cart->clearAreaForCartItems("bar");
  EXPECT_TRUE(published.empty());
  cart->clearAreaForCartItems("kitchen");
  // Both lines change in a single publication, and it is there as soon as the call returns, with
  // no waiting.
  ASSERT_EQ(published.size(), 1u);
  for (const CartItemViewModel& line : cart->requireState().activeInstance().items) EXPECT_FALSE(line.product.areaId);

  cart->refreshProductInCart(dearer);
  const CartInstanceViewModel active = cart->requireState().activeInstance();
  ASSERT_EQ(active.items.size(), 2u);
  // The whole product is replaced while the quantity is kept. One at 1.5 plus one at 3 gives the
  // total of 4.5.
  EXPECT_EQ(active.items[1].product, dearer);
  EXPECT_EQ(active.items[1].quantity, 1);
  EXPECT_DOUBLE_EQ(active.grandTotal(), 4.5);
}

TEST(CartKeepAliveTest, AnOperationOutlivesTheScreenThatStartedIt) {
  CartFixture f;
  f.signIn("ana", UserRole::admin);
  std::shared_ptr<CartNotifier> cart = f.openCart();
  f.waitFor(*cart, [](const CartStateViewModel& s) { return !s.instances[0].id.empty(); }, "the first cart");
  // The task is kept instead of awaited, so the screen's hold can be cancelled before its result
  // is collected.
  auto adding = cart->addInstance("Terraza");
  f.held.cancel();  // the sales screen goes away
  runUntilComplete(std::move(adding));
  // The outcome is read from the database, since the screen that would have shown it is gone. The
  // first cart and the new active one make two rows.
  const auto rows = runUntilComplete(f.database->cartDao().getCartInstancesForUser("ana"));
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
                          [](const CartInstanceWithItems& row) { return row.instance.name == "Terraza" && row.instance.isActive; }));
}

}  // namespace
}  // namespace tarvex::testing
