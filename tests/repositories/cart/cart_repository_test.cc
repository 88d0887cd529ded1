// SPDX-License-Identifier: MIT
// The cart repository of the provider over a real database file: lines and
// the mutable-line look-up, the writes that move stock with their line, the
// instances and the default one, the watched list, and the choice by mode.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/errors/state_error.h"
#include "data/tables/products.h"
#include "network/sync/sync_operation_mode.h"
#include "repositories/cart/cart_repository_provider.h"
#include "repositories/support/repository_fixture.h"
#include "support/failure_of.h"
#include "support/main_loop_runner.h"

namespace tarvex::testing {
namespace {

// Tests the cart repository against real tables, with one user, two products of five units each
// and one empty cart set up before each test. Writes go through the repository, while most checks
// read the lines and the stock by SQL, so they do not lean on the code being tested. There are two
// families of line writes: the plain ones leave stock alone, and those named for stock change the
// line and the product together. Further tests cover cart instances, the watched list and the
// change of mode.
class CartRepositoryTest : public ::testing::Test {
 protected:
  // The order matters: the cart is created for ana, so the user comes first, and its id is kept
  // for the tests.
  void SetUp() override {
    f.addUser("ana", UserRole::cashier);
    addProduct("coffee", 5.0);
    addProduct("tea", 5.0);
    cartId = runUntilComplete(repo->createCartInstance("Mesa 1", "ana"));
  }

  void addProduct(std::string id, double stock) {
    runUntilComplete(f.db().products().insert(ProductsCompanion::insert("P " + id, {.id = id, .stock = stock})));
  }
  // The product has to exist, since the first row is taken without asking. std::get also requires
  // the stock to come back as a floating-point value and throws for another type.
  double stockOf(const std::string& product) {
    return std::get<double>(
        runUntilComplete(f.db().customSelect("SELECT stock FROM products WHERE id = ?", {product})).at(0).at(0));
  }
  // Limited to the cart from SetUp. Ordering by rowid gives the lines in the order they were
  // inserted.
  std::vector<CartItem> lines() {
    std::vector<CartItem> out;
    for (const auto& row : runUntilComplete(
             f.db().customSelect("SELECT * FROM cart_items WHERE cart_instance_id = ? ORDER BY rowid", {cartId}))) {
      out.push_back(CartItem::fromRow(row));
    }
    return out;
  }
  // Throws for an unknown id, so a check on a vanished line fails there instead of comparing an
  // empty item.
  CartItem line(const std::string& id) {
    for (const CartItem& item : lines()) {
      if (item.id == id) return item;
    }
    throw std::runtime_error("no line " + id);
  }

  RepositoryFixture f;
  // Read while the mode is still the initial one; the last test compares later repositories with
  // this pointer.
  std::shared_ptr<CartRepository> repo = f.read(cartRepositoryProvider);
  std::string cartId;
};

TEST_F(CartRepositoryTest, AddingNeverMergesAndTheMutableLineIsTheNewestNotSent) {
  const std::string first = runUntilComplete(repo->addItem(cartId, "coffee", 1));
  const std::string second = runUntilComplete(repo->addItem(cartId, "coffee", 2));
  EXPECT_NE(first, second);
  EXPECT_EQ(lines().size(), 2u);
  // Both lines can still change at this point, and the later one wins.
  EXPECT_EQ(runUntilComplete(repo->findMutableItemId(cartId, "coffee")), second);

  // Setting notSent explicitly counts the same as a line that was never given a strategy.
  runUntilComplete(repo->updateItemSendStrategy(cartId, second, std::nullopt, SendStrategy::notSent));
  EXPECT_EQ(runUntilComplete(repo->findMutableItemId(cartId, "coffee")), second);
  runUntilComplete(repo->updateItemSendStrategy(cartId, second, std::string("tea"), SendStrategy::immediate));
  // Now neither coffee line is notSent, immediate on one and afterProductReady on the other, so
  // the look-up finds none and a further coffee would need a new line.
  runUntilComplete(repo->updateItemSendStrategy(cartId, first, std::nullopt, SendStrategy::afterProductReady));
  EXPECT_EQ(runUntilComplete(repo->findMutableItemId(cartId, "coffee")), std::nullopt);
  EXPECT_EQ(line(second).sendStrategy, SendStrategy::immediate);
  EXPECT_EQ(line(second).dependsOnProductId, "tea");
  // The second line merely depends on tea; that does not make it a line for tea.
  EXPECT_EQ(runUntilComplete(repo->findMutableItemId(cartId, "tea")), std::nullopt);
  // Stock is the caller's with the plain writes.
  EXPECT_EQ(stockOf("coffee"), 5.0);
}

TEST_F(CartRepositoryTest, LineWritesChangeTheirLineAndIgnoreAMissingOne) {
  const std::string id = runUntilComplete(repo->addItem(cartId, "coffee", 1));
  runUntilComplete(repo->incrementItem(cartId, id));
  runUntilComplete(repo->incrementItem(cartId, id));
  EXPECT_EQ(line(id).quantity, 3);
  // Sets the quantity outright: the line goes from 3 to 7, not to 10.
  runUntilComplete(repo->updateItemQuantity(cartId, id, 7));
  runUntilComplete(repo->updateItemNotes(cartId, id, std::string("sin azúcar")));
  runUntilComplete(repo->updateItemDiscount(cartId, id, std::string("percentage"), 10.0));
  // Read once after three separate writes, so it also shows that none of them undid another.
  CartItem changed = line(id);
  EXPECT_EQ(changed.quantity, 7);
  EXPECT_EQ(changed.notes, "sin azúcar");
  EXPECT_EQ(changed.discountType, "percentage");
  EXPECT_EQ(changed.discountValue, 10.0);
  // An empty value clears the notes; it does not mean "leave as they are".
  runUntilComplete(repo->updateItemNotes(cartId, id, std::nullopt));
  EXPECT_EQ(line(id).notes, std::nullopt);

  EXPECT_NO_THROW(runUntilComplete(repo->incrementItem(cartId, "missing")));
  EXPECT_NO_THROW(runUntilComplete(repo->updateItemQuantity(cartId, "missing", 2)));
  EXPECT_NO_THROW(runUntilComplete(repo->updateItemNotes(cartId, "missing", std::string("x"))));
  EXPECT_NO_THROW(runUntilComplete(repo->removeItem(cartId, "missing")));
  // The calls with a missing id did not spill over to the line that exists.
  EXPECT_EQ(line(id).quantity, 7);
  runUntilComplete(repo->removeItem(cartId, id));
  EXPECT_TRUE(lines().empty());
}

TEST_F(CartRepositoryTest, StockMovesWithItsLineAndARefusedWriteLeavesBoth) {
  // Four of the five units are reserved, leaving one.
  const std::optional<std::string> id = runUntilComplete(repo->addItemReservingStock(cartId, "coffee", 4));
  ASSERT_TRUE(id);
  EXPECT_EQ(stockOf("coffee"), 1.0);
  // Takes the last unit: the stock reaches 0 and the line holds all five.
  EXPECT_EQ(runUntilComplete(repo->incrementItemReservingStock(cartId, *id)), CartStockChange::applied);
  EXPECT_EQ(stockOf("coffee"), 0.0);
  EXPECT_EQ(line(*id).quantity, 5);

  // No unit left: nothing written, nothing reserved.
  EXPECT_EQ(runUntilComplete(repo->incrementItemReservingStock(cartId, *id)), CartStockChange::noStock);
  EXPECT_EQ(runUntilComplete(repo->addItemReservingStock(cartId, "coffee", 1)), std::nullopt);
  // Going from 5 to 6 needs one more unit, and there is none. The checks that follow make sure
  // neither the line nor the stock moved.
  EXPECT_EQ(runUntilComplete(repo->updateItemQuantityMovingStock(cartId, *id, 6)), CartStockChange::noStock);
  EXPECT_EQ(lines().size(), 1u);
  EXPECT_EQ(line(*id).quantity, 5);
  EXPECT_EQ(stockOf("coffee"), 0.0);

  // Lowering the quantity gives the difference back: 5 to 2 returns three units.
  EXPECT_EQ(runUntilComplete(repo->updateItemQuantityMovingStock(cartId, *id, 2)), CartStockChange::applied);
  EXPECT_EQ(stockOf("coffee"), 3.0);
  // A missing line is reported apart from missing stock. An add has no such distinction: an
  // unknown product gives the same empty result as a product that has run out.
  EXPECT_EQ(runUntilComplete(repo->incrementItemReservingStock(cartId, "missing")), CartStockChange::noLine);
  EXPECT_EQ(runUntilComplete(repo->addItemReservingStock(cartId, "no-such-product", 1)), std::nullopt);

  // The two units still on the line return to the three in stock, which makes the original five.
  runUntilComplete(repo->removeItemRestoringStock(cartId, *id));
  EXPECT_TRUE(lines().empty());
  EXPECT_EQ(stockOf("coffee"), 5.0);
}

TEST_F(CartRepositoryTest, InstancesAndTheDefaultOne) {
  CartInstance created = runUntilComplete(repo->getCartInstanceById(cartId)).value();
  EXPECT_EQ(created.name, "Mesa 1");
  // A cart made by createCartInstance starts inactive, which the default look-up further down
  // depends on.
  EXPECT_FALSE(created.isActive);
  EXPECT_EQ(created.discountType, std::nullopt);
  EXPECT_EQ(created.discountValue, 0.0);

  // A user without instances gets an active "Cliente 1", whatever name is asked for, once.
  f.addUser("bea", UserRole::waiter);
  CartInstance fresh = runUntilComplete(repo->ensureDefaultCartInstance("Otro", "bea"));
  EXPECT_EQ(fresh.name, "Cliente 1");
  EXPECT_TRUE(fresh.isActive);
  // The second call finds the instance the first one made, so repeated calls do not pile up carts.
  EXPECT_EQ(runUntilComplete(repo->ensureDefaultCartInstance("Cliente 1", "bea")).id, fresh.id);

  // Only inactive instances: the one whose name sorts first, nothing created.
  runUntilComplete(repo->createCartInstance("Barra", "ana"));
  // Both of ana's carts are inactive. "Barra" sorts before "Mesa 1", so it is chosen, although
  // "Cliente 1" was asked for.
  CartInstance first = runUntilComplete(repo->ensureDefaultCartInstance("Cliente 1", "ana"));
  EXPECT_EQ(first.name, "Barra");
  EXPECT_EQ(runUntilComplete(repo->getCartInstancesForUser("ana")).size(), 2u);

  runUntilComplete(repo->updateInstanceCustomer(cartId, std::string("c1"), std::string("Carla")));
  runUntilComplete(repo->updateInstanceDiscount(cartId, std::string("fixed"), 5.0));
  CartInstance withCustomer = runUntilComplete(repo->getCartInstanceById(cartId)).value();
  EXPECT_EQ(withCustomer.selectedCustomerName, "Carla");
  EXPECT_EQ(withCustomer.discountValue, 5.0);
  // Empty values remove the customer and the discount type from the row, as the reads below
  // confirm.
  runUntilComplete(repo->updateInstanceCustomer(cartId, std::nullopt, std::nullopt));
  runUntilComplete(repo->updateInstanceDiscount(cartId, std::nullopt, 0.0));
  CartInstance cleared = runUntilComplete(repo->getCartInstanceById(cartId)).value();
  EXPECT_EQ(cleared.selectedCustomerId, std::nullopt);
  EXPECT_EQ(cleared.selectedCustomerName, std::nullopt);
  EXPECT_EQ(cleared.discountType, std::nullopt);

  CartInstance active = cleared;
  active.isActive = true;
  active.name = "Mesa 2";
  runUntilComplete(repo->updateCartInstance(active));
  // The whole instance is compared, so the update must store each field as given and leave the
  // rest as it was.
  EXPECT_EQ(runUntilComplete(repo->getCartInstanceById(cartId)), active);
  // An active instance now exists and goes before the inactive "Barra", even though that name
  // sorts first.
  EXPECT_EQ(runUntilComplete(repo->ensureDefaultCartInstance("Cliente 1", "ana")).id, cartId);
  EXPECT_NO_THROW(runUntilComplete(repo->updateInstanceDiscount("missing", std::string("fixed"), 1.0)));
}

TEST_F(CartRepositoryTest, ClearKeepsTheInstanceDeleteTakesItsLines) {
  runUntilComplete(repo->addItem(cartId, "coffee", 1));
  runUntilComplete(repo->addItem(cartId, "tea", 1));
  std::vector<CartInstanceWithItems> listed = runUntilComplete(repo->getCartInstancesForUser("ana"));
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0].items.size(), 2u);
  // The items come joined with their product, in the order they were added.
  EXPECT_EQ(listed[0].items[0].product.id, "coffee");

  // Empties the cart but keeps the instance, so the same id takes new lines right after.
  runUntilComplete(repo->clearCart(cartId));
  EXPECT_TRUE(lines().empty());
  EXPECT_TRUE(runUntilComplete(repo->getCartInstanceById(cartId)));

  // Gives the delete a line to take along; on an empty cart the check for leftover lines would say
  // nothing.
  runUntilComplete(repo->addItem(cartId, "coffee", 1));
  runUntilComplete(repo->deleteCartInstance(cartId));
  EXPECT_EQ(runUntilComplete(repo->getCartInstanceById(cartId)), std::nullopt);
  EXPECT_TRUE(lines().empty());
  EXPECT_TRUE(runUntilComplete(repo->getCartInstancesForUser("ana")).empty());
}

TEST_F(CartRepositoryTest, TheWatchedListFollowsLineWritesAndTheLineIsHandedOverWhole) {
  Stream<std::vector<CartInstanceWithItems>> carts = repo->watchCartInstancesForUser("ana");
  std::vector<std::vector<CartInstanceWithItems>> seen;
  Subscription listening = carts.listen([&](const std::vector<CartInstanceWithItems>& list) { seen.push_back(list); });
  // Waiting for the first list before writing keeps the two emissions apart; otherwise one list
  // could cover both states.
  runUntil([&] { return seen.size() == 1; }, kDefaultTimeout, "first list");
  EXPECT_TRUE(seen[0].at(0).items.empty());
  runUntilComplete(repo->addItem(cartId, "coffee", 2));
  runUntil([&] { return seen.size() == 2; }, kDefaultTimeout, "list after the write");
  ASSERT_EQ(seen[1].at(0).items.size(), 1u);
  EXPECT_EQ(seen[1][0].items[0].item.quantity, 2);
  // Adding a line is handed over as an update of the cart item, with the whole row. It is the only
  // recorded operation, so creating the cart in SetUp handed nothing over.
  ASSERT_EQ(f.interceptor->methods(), std::vector<std::string>{"update cartItem"});
  EXPECT_EQ(f.interceptor->calls[0].args["row"]["quantity"], 2);
}

TEST_F(CartRepositoryTest, TheProviderFollowsTheMode) {
  // Reading the provider again without a change of mode returns the same object.
  EXPECT_EQ(f.read(cartRepositoryProvider), repo);
  f.read(syncModeProvider.notifier())->setServerMode();
  std::shared_ptr<CartRepository> server = f.read(cartRepositoryProvider);
  EXPECT_NE(server, repo);
  // Server mode has a new repository over the same database, so the cart made earlier is still
  // there.
  EXPECT_EQ(runUntilComplete(server->getCartInstanceById(cartId))->name, "Mesa 1");
  f.read(syncModeProvider.notifier())->setClientMode();
  // There is no connection to a server in this fixture, so the provider fails as soon as it is
  // read.
  EXPECT_EQ(failureOf([&] { f.read(cartRepositoryProvider); }),
            "RemoteQueryManager not available: not connected to server");
}

}  // namespace
}  // namespace tarvex::testing
