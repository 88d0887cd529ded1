// SPDX-License-Identifier: MIT
// The client-mode cart repository against the real sync server over the
// small shop (coffee p1 stock 10, toast p2 stock 5 from bread i1 stock 20,
// cart c1 "Mesa 1" with two coffees as line ci1): lines with their stock
// reach the server and the terminal's replica, the plain line and instance
// actions, the live listing, and refusals as errors.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "repositories/cart/cart_repository_provider.h"
#include "repositories/cart/remote_cart_repository.h"
#include "repositories/support/remote_shop_fixture.h"
#include "support/failure_of.h"

namespace tarvex::testing {
namespace {

// Each line as "product x quantity", in the order listed.
std::vector<std::string> linesOf(const CartInstanceWithItems& cart) {
  std::vector<std::string> lines;
  for (const CartItemWithProduct& line : cart.items) {
    lines.push_back(line.product.id + " x" + std::to_string(line.item.quantity));
  }
  return lines;
}

class RemoteCartRepositoryTest : public RemoteShopFixture {
 protected:
  void SetUp() override {
    RemoteShopFixture::SetUp();
    carts = repository(cartRepositoryProvider);
  }

  /// The replica's stock of the coffee, the toast and the bread, as the server's stocks() gives it.
  std::string replicaStocks() {
    return terminal->text(
        "SELECT (SELECT stock FROM products WHERE id = 'p1') || '/' || "
        "(SELECT stock FROM products WHERE id = 'p2') || '/' || (SELECT stock FROM ingredients WHERE id = 'i1')");
  }

  /// The server's stocks, once the replica shows the same.
  std::string stocksOnBothEnds() {
    const std::string server = stocks();
    runUntil([&] { return replicaStocks() == server; }, std::chrono::seconds(5), "the replica's stock " + server);
    return server;
  }

  std::shared_ptr<CartRepository> carts;
};

TEST_F(RemoteCartRepositoryTest, LinesWithTheirStockAreOneServerWriteEachAndTheReplicaFollows) {
  ASSERT_NE(std::dynamic_pointer_cast<RemoteCartRepository>(carts), nullptr);
  EXPECT_EQ(stocksOnBothEnds(), "10.0/5.0/20.0");

  const std::optional<std::string> toast = runUntilComplete(carts->addItemReservingStock("c1", "p2", 2));
  ASSERT_TRUE(toast.has_value());
  EXPECT_EQ(text("SELECT product_id || ' ' || quantity FROM cart_items WHERE id = '" + *toast + "'"), "p2 2");
  EXPECT_EQ(stocksOnBothEnds(), "10.0/3.0/18.0");

  EXPECT_EQ(runUntilComplete(carts->incrementItemReservingStock("c1", *toast)), CartStockChange::applied);
  EXPECT_EQ(runUntilComplete(carts->updateItemQuantityMovingStock("c1", *toast, 1)), CartStockChange::applied);
  EXPECT_EQ(stocksOnBothEnds(), "10.0/4.0/19.0");

  // The seeded line keeps what it carried; only its quantity and stock move.
  exec("UPDATE cart_items SET notes = 'sin azúcar', discount_type = 'fixed', discount_value = 0.5 WHERE id = 'ci1'");
  EXPECT_EQ(runUntilComplete(carts->incrementItemReservingStock("c1", "ci1")), CartStockChange::applied);
  EXPECT_EQ(text("SELECT quantity || ' ' || notes || ' ' || discount_type || ' ' || discount_value FROM cart_items "
                 "WHERE id = 'ci1'"),
            "3 sin azúcar fixed 0.5");

  // Short of stock, gone or unknown: nothing is written.
  EXPECT_EQ(runUntilComplete(carts->updateItemQuantityMovingStock("c1", *toast, 10)), CartStockChange::noStock);
  EXPECT_EQ(runUntilComplete(carts->addItemReservingStock("c1", "p2", 50)), std::nullopt);
  EXPECT_EQ(runUntilComplete(carts->addItemReservingStock("c1", "no-such-product", 1)), std::nullopt);
  EXPECT_EQ(runUntilComplete(carts->incrementItemReservingStock("c1", "no-such-line")), CartStockChange::noLine);
  EXPECT_EQ(count("cart_items"), 2);
  EXPECT_EQ(stocksOnBothEnds(), "9.0/4.0/19.0");

  runUntilComplete(carts->removeItemRestoringStock("c1", *toast));
  EXPECT_EQ(count("cart_items"), 1);
  EXPECT_EQ(stocksOnBothEnds(), "9.0/5.0/20.0");
}

TEST_F(RemoteCartRepositoryTest, PlainLineActionsLeaveTheStockAndTheListingFollowsThem) {
  auto listings = record(carts->watchCartInstancesForUser("u-ana"));
  ASSERT_EQ(awaitValue(listings).size(), 1u);
  EXPECT_EQ(linesOf(listings->back().front()), std::vector<std::string>{"p1 x2"});

  const std::string toast = runUntilComplete(carts->addItem("c1", "p2", 1));
  EXPECT_EQ(text("SELECT product_id || ' ' || quantity FROM cart_items WHERE id = '" + toast + "'"), "p2 1");
  EXPECT_EQ(runUntilComplete(carts->findMutableItemId("c1", "p2")), toast);
  EXPECT_EQ(runUntilComplete(carts->findMutableItemId("c1", "no-such-product")), std::nullopt);

  runUntilComplete(carts->incrementItem("c1", toast));
  runUntilComplete(carts->updateItemNotes("c1", toast, std::string("bien tostada")));
  runUntilComplete(carts->updateItemDiscount("c1", toast, std::string("percentage"), 10));
  runUntilComplete(carts->updateItemSendStrategy("c1", toast, std::string("p1"), SendStrategy::afterProductReady));
  EXPECT_EQ(text("SELECT quantity || ' ' || notes || ' ' || discount_type || ' ' || discount_value || ' ' || "
                 "send_strategy || ' ' || depends_on_product_id FROM cart_items WHERE id = '" + toast + "'"),
            "2 bien tostada percentage 10.0 afterProductReady p1");
  // Sent to the kitchen: the line takes no more units.
  EXPECT_EQ(runUntilComplete(carts->findMutableItemId("c1", "p2")), std::nullopt);

  runUntilComplete(carts->updateItemNotes("c1", toast, std::nullopt));
  runUntilComplete(carts->updateItemDiscount("c1", toast, std::nullopt, 0));
  runUntilComplete(carts->updateItemQuantity("c1", toast, 4));
  EXPECT_EQ(text("SELECT quantity || ' ' || coalesce(notes, '-') || ' ' || coalesce(discount_type, '-') FROM "
                 "cart_items WHERE id = '" + toast + "'"),
            "4 - -");
  EXPECT_EQ(stocks(), "10.0/5.0/20.0");

  rerunLiveQueries();
  runUntil([&] { return linesOf(listings->back().front()) == std::vector<std::string>{"p1 x2", "p2 x4"}; },
           std::chrono::seconds(5), "the listing with the toast");

  runUntilComplete(carts->removeItem("c1", toast));
  EXPECT_EQ(count("cart_items"), 1);
  runUntilComplete(carts->clearCart("c1"));
  EXPECT_EQ(count("cart_items"), 0);
  EXPECT_EQ(count("cart_instances"), 1);
  rerunLiveQueries();
  runUntil([&] { return listings->back().front().items.empty(); }, std::chrono::seconds(5), "the emptied cart");
}

TEST_F(RemoteCartRepositoryTest, InstancesAreTheServersAndDeletingOneGivesItsUnitsBack) {
  const std::string terrace = runUntilComplete(carts->createCartInstance("Terraza", "u-ana"));
  EXPECT_EQ(text("SELECT name || ' ' || user_id || ' ' || is_active || ' ' || discount_value FROM cart_instances "
                 "WHERE id = '" + terrace + "'"),
            "Terraza u-ana 0 0.0");

  // The user has carts: the first (by name) comes back and none is made.
  const CartInstance first = runUntilComplete(carts->ensureDefaultCartInstance("ignored", "u-ana"));
  EXPECT_EQ(first.id, "c1");
  EXPECT_EQ(count("cart_instances"), 2);

  runUntilComplete(carts->updateInstanceCustomer(terrace, std::string("cu-1"), std::string("Luis")));
  runUntilComplete(carts->updateInstanceDiscount(terrace, std::string("percentage"), 5));
  std::optional<CartInstance> stored = runUntilComplete(carts->getCartInstanceById(terrace));
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->selectedCustomerName, "Luis");
  EXPECT_EQ(stored->discountType, "percentage");
  EXPECT_EQ(runUntilComplete(carts->getCartInstanceById("no-such-cart")), std::nullopt);

  runUntilComplete(carts->updateInstanceCustomer(terrace, std::nullopt, std::nullopt));
  runUntilComplete(carts->updateInstanceDiscount(terrace, std::nullopt, 0));
  stored->name = "Terraza 2";
  stored->isActive = true;
  stored->selectedCustomerId.reset();
  stored->selectedCustomerName.reset();
  stored->discountType.reset();
  stored->discountValue = 0;
  runUntilComplete(carts->updateCartInstance(*stored));
  EXPECT_EQ(runUntilComplete(carts->getCartInstanceById(terrace)), stored);

  const std::vector<CartInstanceWithItems> listed = runUntilComplete(carts->getCartInstancesForUser("u-ana"));
  ASSERT_EQ(listed.size(), 2u);

  // "Mesa 1" holds two coffees: they go back to stock with it.
  runUntilComplete(carts->deleteCartInstance("c1"));
  EXPECT_EQ(count("cart_instances"), 1);
  EXPECT_EQ(count("cart_items"), 0);
  EXPECT_EQ(stocks(), "12.0/5.0/20.0");
}

TEST_F(RemoteCartRepositoryTest, ARefusedWriteRaisesTheServersError) {
  // A cart line needs its cart.
  const std::string refused = failureOf([&] { runUntilComplete(carts->addItem("no-such-cart", "p1", 1)); });
  EXPECT_NE(refused, "no failure");
  EXPECT_EQ(count("cart_items"), 1);
  EXPECT_NE(failureOf([&] { runUntilComplete(carts->addItemReservingStock("no-such-cart", "p1", 1)); }),
            "no failure");
  EXPECT_EQ(stocks(), "10.0/5.0/20.0");
}

}  // namespace
}  // namespace tarvex::testing
