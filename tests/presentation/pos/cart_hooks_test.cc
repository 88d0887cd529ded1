// SPDX-License-Identifier: MIT
// The catalogue's hooks as the application installs them: an edited product
// reaches the open cart's lines, and no cart is built when none is open; a
// product a cart holds is refused deletion and the user is told why.
#include "presentation/pos/cart_hooks.h"

#include <gtest/gtest.h>

#include "core/l10n/app_localizations.h"
#include "core/l10n/refusal.h"
#include "presentation/pos/cart_fixture.h"
#include "repositories/inventory/inventory_mutation_hooks.h"
#include "repositories/products/product_mutations.h"

namespace tarvex {
namespace {

using testing::CartFixture;
using testing::runUntilComplete;

// Both tests run against the container and database of CartFixture with
// applicationInventoryHooks() installed, and reach the cart through the catalogue's own entry
// points. The first makes the same two hook calls before and after openCart, so what differs
// between its halves is whether cartProvider has been built. The second sends a deletion through
// deleteProductItem and then checks three things: the exception, the message and the stored row.
TEST(CartHooksTest, AnEditedProductReachesTheOpenCartsLinesAndAClosedCartStaysClosed) {
  CartFixture f(true, {applicationInventoryHooks()});
  f.addProduct("p1", 2.5, 10);
  f.signIn("ana", UserRole::admin);
  ProductViewModel edited = f.product("p1");
  edited.name = "Café grande";

  f.container->read(inventoryMutationHooksProvider).refreshProductInCart(edited);
  clearAreaFromOpenCarts(*f.container, "kitchen");
  // isBuilt asks without reading the provider, since a read here would itself build the cart.
  EXPECT_FALSE(f.container->isBuilt(cartProvider));

  std::shared_ptr<CartNotifier> cart = f.openCart();
  f.waitFor(*cart, [](const CartStateViewModel& s) { return !s.instances[0].id.empty(); }, "the first cart");
  runUntilComplete(cart->addToCart(f.product("p1")));
  f.waitFor(*cart, [](const CartStateViewModel& s) { return s.activeInstance().items.size() == 1; }, "the line");

  f.container->read(inventoryMutationHooksProvider).refreshProductInCart(edited);
  // No product row is written with the new name, so it comes from the view model given to the
  // hook; with no wait in between, the line must have changed when the call returns.
  EXPECT_EQ(cart->requireState().activeInstance().items[0].product.name, "Café grande");
  clearAreaFromOpenCarts(*f.container, "kitchen");
  EXPECT_FALSE(cart->requireState().activeInstance().items[0].product.areaId.has_value());
}

TEST(CartHooksTest, AProductACartHoldsIsNotDeletedAndTheNotificationSaysWhyOnce) {
  CartFixture f(true, {applicationInventoryHooks()});
  f.addProduct("p1", 2.5, 10);
  f.signIn("ana", UserRole::admin);
  std::shared_ptr<CartNotifier> cart = f.openCart();
  f.waitFor(*cart, [](const CartStateViewModel& s) { return !s.instances[0].id.empty(); }, "the first cart");
  runUntilComplete(cart->addToCart(f.product("p1")));
  f.waitFor(*cart, [](const CartStateViewModel& s) { return s.activeInstance().items.size() == 1; }, "the line");
  // Drops what was shown while the line was added, so the comparison below counts the deletion's
  // messages alone.
  f.messages.clear();

  std::optional<Refusal> refused;
  // Any other exception leaves the test as a failure, and a deletion that goes through leaves
  // refused empty, which fails the comparison below.
  try {
    runUntilComplete(deleteProductItem(*f.container, "p1"));
  } catch (const Refusal& refusal) {
    refused = refusal;
  }
  EXPECT_EQ(refused, Refusal(RefusalKind::productInCart));
  EXPECT_EQ(f.messages, std::vector<std::string>{std::string(currentL10n()->sNoSePuedeEliminarElProductoPorqueEsta())});
  EXPECT_TRUE(runUntilComplete(f.database->productsDao().getProductById("p1")).has_value());
}

}  // namespace
}  // namespace tarvex
