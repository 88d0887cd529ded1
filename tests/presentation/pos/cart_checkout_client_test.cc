// SPDX-License-Identifier: MIT
// The checkout on a client terminal against the real sync server over the
// small shop (cart c1 "Mesa 1" with two coffees, 1 off, pre-sale ps1): the
// server stores the sale and hands it on; the terminal hands nothing over
// itself and binds the cart to the pre-sale the server answered. The
// kitchen-order service of such a terminal leaves the releases to the server.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "data/daos/comandas_dao.h"
#include "data/providers/auth_provider.h"
#include "presentation/comandas/kitchen_order_service.h"
#include "presentation/notifications/notification_notifier.h"
#include "presentation/pos/cart_notifier.h"
#include "presentation/pos/cart_providers.h"
#include "repositories/support/remote_shop_fixture.h"

namespace tarvex::testing {
namespace {

class CartCheckoutClientTest : public RemoteShopFixture {
 protected:
  void SetUp() override {
    RemoteShopFixture::SetUp();
    ProviderContainer& container = *terminal->container;
    container.read(authProvider.notifier())
        ->setSignedInUser(UserViewModel{.id = "u-ana", .name = "ana", .role = UserRole::admin});
    heard = container.listen(notificationProvider, [this](const std::optional<AppNotification>& shown) {
      if (shown) messages.push_back(shown->exception.message());
    });
    screen = container.listen(cartProvider, [](const CartState&) {});
    cart = container.read(cartProvider.notifier());
    runUntil([&] {
      return !cart->state().isLoading && cart->state().cart && cart->state().cart->activeInstance().id == "c1" &&
             cart->state().cart->activeInstance().items.size() == 1;
    }, std::chrono::seconds(5), "the cart Mesa 1");
  }
  void TearDown() override {
    screen.cancel();
    heard.cancel();
    cart.reset();
    RemoteShopFixture::TearDown();
  }

  std::shared_ptr<CartNotifier> cart;
  Subscription screen;
  Subscription heard;
  std::vector<std::string> messages;
};

TEST_F(CartCheckoutClientTest, TheServerSellsAndTheCartTakesTheNextPreSaleItAnswered) {
  const CartInstanceViewModel paid = cart->requireState().activeInstance();
  ASSERT_EQ(paid.preSaleId, "ps1");
  const double total = paid.grandTotal();
  const std::optional<std::string> saleId = runUntilComplete(
      cart->processPayment(CartNotifier::Payment{.method = "cash", .amountPaid = 10, .change = 10 - total, .total = total}));
  ASSERT_TRUE(saleId) << (messages.empty() ? "" : messages.back());
  EXPECT_TRUE(messages.empty());

  // One sale on the server, made by its checkout alone.
  EXPECT_EQ(count("sales"), 1);
  EXPECT_EQ(text("SELECT status FROM pre_sales WHERE id = 'ps1'"), "paid");
  EXPECT_EQ(text("SELECT amount_paid FROM sales"), "10.0");
  const std::string next = text("SELECT id FROM pre_sales WHERE cart_instance_id = 'c1' AND status = 'active'");
  ASSERT_FALSE(next.empty());
  const CartInstanceViewModel emptied = cart->requireState().activeInstance();
  EXPECT_TRUE(emptied.items.empty());
  EXPECT_EQ(emptied.preSaleId, next);
  EXPECT_EQ(text("SELECT COUNT(*) FROM cart_items WHERE cart_instance_id = 'c1'"), "0");
}

TEST_F(CartCheckoutClientTest, TheKitchenServiceLeavesTheReleaseToTheServer) {
  auto made = [&](const std::string& area, const std::string& product, ComandaStatus status,
                  std::optional<std::string> waitsFor) {
    return runUntilComplete(database->comandasDao().createComanda(
        area, {ComandaItemInput{.productId = product, .quantity = 1}}, "ps1", status, "t1",
        {.dependsOnProductId = std::move(waitsFor)}));
  };
  const std::string toast = made("cocina", "p2", ComandaStatus::bloqueado, std::string("p1"));
  const std::string coffee = made("barra", "p1", ComandaStatus::enPreparacion, std::nullopt);
  KitchenOrderService service(*terminal->container);
  const Comanda read = *runUntilComplete(database->comandasDao().getComandaById(coffee));
  EXPECT_TRUE(runUntilComplete(service.advanceStatus(read, ComandaStatus::listo)).empty());
  EXPECT_EQ(text("SELECT status FROM comandas WHERE id = '" + coffee + "'"), "listo");
  EXPECT_EQ(text("SELECT status FROM comandas WHERE id = '" + toast + "'"), "pendiente");
}

}  // namespace
}  // namespace tarvex::testing
