// SPDX-License-Identifier: MIT
// A waiter's order crosses two devices of one shop: the waiter signs in on a
// client terminal and sends a dish of the cart to the kitchen, the cook sees
// its card on the board of the server device and marks it ready there with
// the card's buttons, and the waiter's terminal shows the ready notice once,
// whatever changes after it. The client's desktop is a private notification
// service (what reaches it is escaped for its markup); the server device's
// desktop records what it was asked to show.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/desktop_notifications.h"
#include "data/daos/comandas_dao.h"
#include "data/tables/areas.h"
#include "data/tables/comandas.h"
#include "data/tables/products.h"
#include "data/tables/users.h"
#include "data/tables/working_turns.h"
#include "features/support/frame_wait.h"
#include "features/support/two_devices.h"
#include "features/support/widget_harness.h"
#include "presentation/comandas/comanda_elapsed.h"
#include "presentation/comandas/comanda_ready_notifications.h"
#include "presentation/pos/cart_notifier.h"
#include "presentation/pos/cart_providers.h"
#include "repositories/areas/areas_repository_provider.h"
#include "repositories/inventory/inventory_item_view_model.h"
#include "repositories/products/product_repository_provider.h"
#include "repositories/users/users_repository.h"
#include "repositories/users/users_repository_provider.h"
#include "repositories/working_turns/working_turn_repository_provider.h"
#include "support/fake_notification_service.h"
#include "support/main_loop_runner.h"
#include "support/manual_clock.h"

namespace tarvex {
namespace {

using testing::runUntilComplete;
using widgettest::clickCentre;
using widgettest::Device;
using widgettest::runUntil;

// The server device's desktop: what it was asked to show, as plain text.
class KitchenRecordedDesktop final : public DesktopNotifications {
 public:
  void show(const std::string& title, const std::string& body) override {
    DesktopNotification plain;
    plain.title = title;
    plain.body = body;
    shown.push_back(std::move(plain));
  }
  Task<void> notify(DesktopNotification notification) override {
    shown.push_back(std::move(notification));
    co_return;
  }
  std::vector<DesktopNotification> shown;
};

constexpr const char* kKitchenArea = "Cocina & <Parrilla>";

class KitchenOrderTwoDevicesTest : public widgettest::TwoDevicesFixture {
 protected:
  void SetUp() override {
    serverOverrides.push_back(
        desktopNotificationsProvider.overrideWithValue(std::shared_ptr<DesktopNotifications>(serverDesktop)));
    // The board's elapsed-time badges tick on a clock of the test's own.
    serverOverrides.push_back(comandasClockProvider.overrideWithValue(std::shared_ptr<Clock>(boardClock)));
    clientOverrides.push_back(desktopNotificationsProvider.overrideWith(
        [this](Ref&) { return busNotificationsOver(clientDesktop.client()); }));
    TwoDevicesFixture::SetUp();
  }

  /// What the administrator sets up: the kitchen area and a dish made there,
  /// its cook holding the board and that area, a waiter, and a turn open for
  /// the waiter.
  void setUpTheShop() {
    ProviderContainer& shop = server->container();
    Area area;
    area.id = "cocina";
    area.name = kKitchenArea;
    area.active = true;
    auto areaMade = shop.read(areasRepositoryProvider)->create(area);
    runUntilComplete(std::move(areaMade));
    Product dish;
    dish.id = "milanesa";
    dish.name = "Milanesa";
    dish.unitaryPriceSell = 9.5;
    dish.stock = 10;
    dish.areaId = "cocina";
    dish.active = true;
    auto dishMade = shop.read(productRepositoryProvider)->create(dish);
    runUntilComplete(std::move(dishMade));
    auto users = shop.read(usersRepositoryProvider);
    auto made = [&users](std::string id, std::string name, std::string password, UserRole role,
                         std::vector<TarvexModules> modules, std::vector<std::string> areaIds) {
      User user;
      user.id = std::move(id);
      user.name = std::move(name);
      user.password = std::move(password);  // in clear: the repository hashes it
      user.role = role;
      auto write = users->createWithAccess(user, std::move(modules), std::move(areaIds), UserCreation::any);
      runUntilComplete(std::move(write));
    };
    made("u-cocinero", "Cocinero", "cocina-1", UserRole::areaWorker, {TarvexModules::comandas}, {"cocina"});
    made("u-mozo", "Mozo", "mozo-1", UserRole::waiter, {TarvexModules::pos}, {});
    WorkingTurn turn;
    turn.openedByUserId = "u-mozo";
    auto opened = shop.read(workingTurnRepositoryProvider)->create(turn);
    runUntilComplete(std::move(opened));
  }

  /// The waiter taps the dish on the till and fires its new line at once
  /// (the line's fire timing, as its selector sets it, through the cart's
  /// state holder).
  void sendTheDishToTheKitchen() {
    ASSERT_TRUE(runUntil([&] {
      const CartState& cart = client->container().read(cartProvider);
      return cart.hasValue() && !cart.isLoading;
    })) << "the waiter's cart loads";
    std::shared_ptr<CartNotifier> cart = client->container().read(cartProvider.notifier());
    const std::size_t lines = cart->requireState().activeInstance().items.size();
    widgettest::clickCentre(client->shown("product-tile-milanesa"));
    ASSERT_TRUE(runUntil([&] {
      const CartState& state = cart->state();
      return state.hasValue() && !state.isLoading && state.cart->activeInstance().items.size() == lines + 1;
    })) << "the dish went into the cart";
    const CartItemViewModel line = cart->requireState().activeInstance().items.at(lines);
    client->shown("cart-line-" + line.id);
    ASSERT_EQ(line.product.id, "milanesa");
    ASSERT_FALSE(line.isSent());
    auto sent = cart->setSendStrategy(line, SendStrategy::immediate);
    ASSERT_TRUE(runUntilComplete(std::move(sent), std::chrono::seconds(10))) << "the line went to the kitchen";
  }

  /// The kitchen orders on the server, oldest first.
  std::vector<Comanda> kitchenOrders() {
    std::vector<Comanda> orders = runUntilComplete(server->database->comandasDao().getAllComandas());
    std::sort(orders.begin(), orders.end(),
              [](const Comanda& a, const Comanda& b) { return a.turnNumber < b.turnNumber; });
    return orders;
  }
  std::optional<ComandaStatus> statusOf(const std::string& id) {
    auto order = runUntilComplete(server->database->comandasDao().getComandaById(id));
    return order ? std::optional(order->status) : std::nullopt;
  }
  /// The cook presses the card's button and waits until the board shows the move.
  void pressCardButton(const std::string& id, ComandaStatus next) {
    widgettest::waitForLayout(server->win());
    clickCentre(server->shown("comanda-card-action-" + id));
    ASSERT_TRUE(runUntil([&] { return statusOf(id) == next; })) << enumName(next);
    ASSERT_TRUE(runUntil([&] {
      Gtk::Widget* card = widgettest::findByName(server->win(), "comanda-card-" + id);
      Gtk::Widget* badge = card != nullptr ? widgettest::findByName(*card, "comanda-status-badge") : nullptr;
      return badge != nullptr && badge->get_style_context()->has_class("comanda-status-" + std::string(enumName(next)));
    }));
  }

  /// The lists the device's ready watcher has handled since it last started.
  int listsHandled(Device& device) {
    const AsyncValue<int> handled = device.container().read(comandaReadyNotificationWatcherProvider);
    EXPECT_FALSE(handled.hasError()) << "the ready watcher failed";
    return handled.hasValue() ? handled.value() : -1;
  }
  bool announcedOn(Device& device, const std::string& id) {
    return device.container().read(comandaNotificationServiceProvider)->isAnnounced(id);
  }

  testing::FakeNotificationService clientDesktop;
  std::shared_ptr<KitchenRecordedDesktop> serverDesktop = std::make_shared<KitchenRecordedDesktop>();
  std::shared_ptr<testing::ManualClock> boardClock =
      std::make_shared<testing::ManualClock>(std::chrono::system_clock::now());
};

TEST_F(KitchenOrderTwoDevicesTest, TheWaitersOrderReachesTheKitchenBoardAndItsReadyNoticeShowsOnceOnTheWaitersTerminal) {
  // Both programs have drawn their first frame: their ready watchers run.
  server->app->firstFrameShown();
  client->app->firstFrameShown();

  // The server device: its administrator sets the shop up and hands over to the cook.
  startServerWithAdministrator("Jefe", "clave-1");
  setUpTheShop();
  server->signOut();
  server->signIn("Cocinero", "cocina-1");
  server->shown("comandas-empty");

  // The client device: the waiter signs in through the server and sends the dish.
  joinClientToServer();
  client->signIn("Mozo", "mozo-1");
  ASSERT_NO_FATAL_FAILURE(sendTheDishToTheKitchen());

  // The cook's board shows the order's card as it arrives, then moves it on.
  ASSERT_TRUE(runUntil([&] { return kitchenOrders().size() == 1; }))
      << "the order reached the server";
  const Comanda order = kitchenOrders().front();
  EXPECT_EQ(order.status, ComandaStatus::pendiente);
  EXPECT_EQ(order.areaId, "cocina");
  server->shown("comanda-card-" + order.id);
  EXPECT_EQ(widgettest::labelTextOf(server->win(), "comanda-card-area-" + order.id), kKitchenArea);
  ASSERT_NO_FATAL_FAILURE(pressCardButton(order.id, ComandaStatus::enPreparacion));
  ASSERT_NO_FATAL_FAILURE(pressCardButton(order.id, ComandaStatus::listo));

  // The waiter's terminal announces it, with the area's name escaped for the
  // desktop's markup; the server device announces it on its own desktop.
  ASSERT_TRUE(runUntil([&] { return announcedOn(*client, order.id); }))
      << "the waiter's terminal announced the order";
  clientDesktop.sync();
  ASSERT_EQ(clientDesktop.received.size(), 1u);
  const std::string displayId = "#" + std::to_string(order.turnNumber.value_or(0));
  EXPECT_NE(clientDesktop.received[0].summary.find(displayId), std::string::npos) << clientDesktop.received[0].summary;
  EXPECT_NE(clientDesktop.received[0].body.find("Cocina &amp; &lt;Parrilla&gt;"), std::string::npos)
      << clientDesktop.received[0].body;
  EXPECT_EQ(clientDesktop.received[0].body.find('<'), std::string::npos) << clientDesktop.received[0].body;
  ASSERT_TRUE(runUntil([&] { return announcedOn(*server, order.id); })) << "the kitchen's own desktop";
  ASSERT_EQ(serverDesktop->shown.size(), 1u);
  EXPECT_NE(serverDesktop->shown[0].body.find(kKitchenArea), std::string::npos) << serverDesktop->shown[0].body;

  // Another order changes the list: the ready one is not announced again.
  const int before = listsHandled(*client);
  ASSERT_NO_FATAL_FAILURE(sendTheDishToTheKitchen());
  ASSERT_TRUE(runUntil([&] { return kitchenOrders().size() == 2; }));
  const std::string second = kitchenOrders().back().id;
  ASSERT_TRUE(runUntil([&] { return listsHandled(*client) > before; }));

  // Nor after the waiter signs out and in again, when the kitchen starts the second one.
  client->signOut("startup-client-card");
  ASSERT_TRUE(runUntil([&] { return listsHandled(*client) == 0; }));
  rejoinLastServer();
  client->signIn("Mozo", "mozo-1");
  ASSERT_TRUE(runUntil([&] { return listsHandled(*client) >= 1; }));
  const int afterSignIn = listsHandled(*client);
  ASSERT_NO_FATAL_FAILURE(pressCardButton(second, ComandaStatus::enPreparacion));
  ASSERT_TRUE(runUntil([&] { return listsHandled(*client) > afterSignIn; }));
  clientDesktop.sync();
  EXPECT_EQ(clientDesktop.received.size(), 1u) << "the ready notice shows once";
  EXPECT_EQ(serverDesktop->shown.size(), 1u);
}

}  // namespace
}  // namespace tarvex
