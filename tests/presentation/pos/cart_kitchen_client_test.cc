// SPDX-License-Identifier: MIT
// A waiter's client terminal against the real sync server: with the coffee
// of "Mesa 1" in the kitchen and the toast sent after it, the waiter notes
// the coffee and makes it wait for the toast, and the server's kitchen order
// shows both.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/daos/comandas_dao.h"
#include "data/providers/auth_provider.h"
#include "presentation/notifications/notification_notifier.h"
#include "presentation/pos/cart_notifier.h"
#include "presentation/pos/cart_providers.h"
#include "repositories/support/remote_shop_fixture.h"

namespace tarvex::testing {
namespace {

class CartKitchenClientTest : public RemoteShopFixture {
 protected:
  // The shop of the fixture, kept by a waiter with the till: the cart, its
  // pre-sale and the open turn are the waiter's; the coffee and the toast
  // are made in the kitchen.
  void SetUp() override {
    startServer();
    addUser("u-ana", "ana", "secret");
    addUser("u-mozo", "mozo", "secret", UserRole::waiter);
    exec("INSERT INTO permissions (id, user_id, module) VALUES ('m1', 'u-mozo', 'pos')");
    for (const std::string& sql : pointOfSaleShopSql("u-mozo")) exec(sql);
    exec("UPDATE products SET area_id = 'cocina'");
    exec("INSERT INTO cart_items (id, cart_instance_id, product_id, quantity) VALUES ('ci2', 'c1', 'p2', 1)");

    terminal = std::make_unique<SyncClientTerminal>(folder.path() / "client");
    terminal->signInAndLoad(chosen(), "mozo", "secret");
    ProviderContainer& container = *terminal->container;
    container.read(syncModeProvider.notifier())->setClientMode();
    container.read(authProvider.notifier())
        ->setSignedInUser(UserViewModel{.id = "u-mozo", .name = "mozo", .role = UserRole::waiter});
    heard = container.listen(notificationProvider, [this](const std::optional<AppNotification>& shown) {
      if (shown) messages.push_back(shown->exception.message());
    });
    screen = container.listen(cartProvider, [](const CartState&) {});
    cart = container.read(cartProvider.notifier());
    runUntil([&] {
      return !cart->state().isLoading && cart->state().cart && cart->state().cart->activeInstance().id == "c1" &&
             cart->state().cart->activeInstance().items.size() == 2;
    }, std::chrono::seconds(5), "the cart Mesa 1");
  }
  void TearDown() override {
    screen.cancel();
    heard.cancel();
    cart.reset();
    RemoteShopFixture::TearDown();
  }

  CartItemViewModel line(const std::string& productId) {
    for (const CartItemViewModel& item : cart->requireState().activeInstance().items) {
      if (item.product.id == productId) return item;
    }
    ADD_FAILURE() << "no line of " << productId;
    return {};
  }

  std::shared_ptr<CartNotifier> cart;
  Subscription screen;
  Subscription heard;
  std::vector<std::string> messages;
};

TEST_F(CartKitchenClientTest, AWaitersNoteAndSendStrategyOfASentLineReachTheKitchenOrder) {
  // The kitchen already has an order for the coffee's line, which is itself
  // unsent (its note may still be edited); the toast goes now.
  const std::string order = runUntilComplete(database->comandasDao().createComanda(
      "cocina", {ComandaItemInput{.cartItemId = std::string("ci1"), .productId = "p1", .quantity = 2}}, "ps1",
      ComandaStatus::pendiente, "t1"));
  ASSERT_TRUE(runUntilComplete(cart->setSendStrategy(line("p2"), SendStrategy::immediate)));

  EXPECT_TRUE(runUntilComplete(cart->setItemNotes(line("p1"), std::string("sin azúcar"))));
  EXPECT_TRUE(runUntilComplete(cart->setSendStrategy(line("p1"), SendStrategy::afterProductReady, line("p2").product)));

  EXPECT_TRUE(messages.empty()) << messages.front();
  EXPECT_EQ(text("SELECT c.status || ' ' || c.depends_on_product_id || ' ' || i.notes FROM comandas c "
                 "JOIN comanda_items i ON i.comanda_id = c.id WHERE c.id = '" + order + "'"),
            "bloqueado p2 sin azúcar");
  EXPECT_EQ(count("comandas"), 2) << "the coffee's order was changed, not made again";
}

}  // namespace
}  // namespace tarvex::testing
