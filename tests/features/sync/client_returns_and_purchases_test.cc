// SPDX-License-Identifier: MIT
// A client device in client mode, its screens working through the real
// server of the other device: a return whose command is on its way while the
// server stops is recorded once however the answer went, and a purchase
// deletion asks for the administrator's reason and passes it on; a manager's
// purchase and waste, the administrator's correction, the refused deletion of
// a purchase whose stock was used and the waste's deletion, each exact in the
// server's stock and totals.
#include <gtest/gtest.h>
#include <gtkmm/button.h>

#include "data/daos/purchases_dao.h"
#include "data/daos/sales_dao.h"
#include "data/tables/payment_methods.h"
#include "data/tables/products.h"
#include "data/tables/working_turns.h"
#include "features/common/table/sortable_data_table.h"
#include "features/mermas/mermas_view.h"
#include "features/purchases/purchases_view.h"
#include "features/returns/return_dialog.h"
#include "features/support/purchase_dialog_input.h"
#include "features/support/two_devices.h"
#include "features/support/snackbar_test_clock.h"
#include "network/providers/client_command_gateway.h"
#include "presentation/snackbar/snackbar_stack.h"
#include "repositories/users/users_repository.h"
#include "repositories/users/users_repository_provider.h"
#include "support/database_rows.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using widgettest::clickCentre;
using widgettest::findAs;
using widgettest::findByName;
using widgettest::runUntil;

using widgettest::snackbarSays;

class ClientReturnsAndPurchasesTest : public widgettest::TwoDevicesFixture {
 protected:
  /// The shop on the server's database file, before the client joins: the
  /// burger in stock, an open turn, a sale of two burgers and a purchase of
  /// two more.
  void seedServerShop() {
    AppDatabase& db = *server->database;
    adminId = std::get<std::string>(testing::selectOn(db, "SELECT id FROM users LIMIT 1").at(0).at(0));
    testing::runUntilComplete(
        db.paymentMethods().insert(PaymentMethodsCompanion::insert("Efectivo", {.id = std::string("cash")})));
    testing::runUntilComplete(db.products().insert(ProductsCompanion::insert("Burger", {.id = std::string("burger")})));
    testing::execOn(db, "UPDATE products SET stock = 10, unitary_price_sell = 4, unitary_price_buy = 1");
    testing::runUntilComplete(db.workingTurns().insert(
        WorkingTurnsCompanion::insert(adminId, DateTime::now(), 0.0, {.id = std::string("turn")})));
    saleId = testing::runUntilComplete(db.salesDao().createSale(
        {.workingTurnId = "turn", .paymentMethod = "cash", .total = 8.0, .amountPaid = 10.0, .change = 2.0,
         .subtotal = 8.0, .servedByUserId = adminId,
         .items = {{.price = 4.0, .productId = "burger", .quantity = 2, .total = 8.0}}}));
    testing::runUntilComplete(db.purchasesDao().createPurchase(
        {{.productId = std::string("burger"), .quantity = 2, .unitaryPriceBuy = 1}}, adminId, {}));
  }
  /// The shop a manager buys for: no flour yet at 3 a kilo, ten burgers at 1,
  /// an open turn, a supplier, and the manager with the inventory.
  void seedPurchasingShop() {
    AppDatabase& db = *server->database;
    adminId = std::get<std::string>(testing::selectOn(db, "SELECT id FROM users LIMIT 1").at(0).at(0));
    testing::execOn(db, "INSERT INTO ingredients (id, name, unitary_price_buy, stock, stock_min, unit, created_at) "
                        "VALUES ('flour', 'Flour', 3, 0, 0, 'kg', 0)");
    testing::runUntilComplete(db.products().insert(ProductsCompanion::insert("Burger", {.id = std::string("burger")})));
    testing::execOn(db, "UPDATE products SET stock = 10, unitary_price_sell = 4, unitary_price_buy = 1");
    testing::runUntilComplete(db.workingTurns().insert(
        WorkingTurnsCompanion::insert(adminId, DateTime::now(), 0.0, {.id = std::string("turn")})));
    testing::execOn(db, "INSERT INTO suppliers (id, name, created_at) VALUES ('molino', 'Molino Sur', 0)");
    User manager{.id = "u-gerente", .name = "Gerente", .password = "gerente-1", .role = UserRole::manager};
    auto hiring = server->container().read(usersRepositoryProvider)
                      ->createWithAccess(manager, {TarvexModules::inventory}, {}, UserCreation::any);
    ASSERT_TRUE(testing::runUntilComplete(std::move(hiring)).success);
  }
  std::string onServer(const std::string& sql) {
    const auto rows = testing::selectOn(*server->database, "SELECT CAST((" + sql + ") AS TEXT)");
    if (rows.empty() || sqlite::isNull(rows.front().at(0))) return "none";
    return std::get<std::string>(rows.front().at(0));
  }
  std::shared_ptr<SyncServer> syncServer() { return server->container().read(syncServerProvider.notifier()); }

  std::string adminId;
  std::string saleId;
};

TEST_F(ClientReturnsAndPurchasesTest, AReturnSentWhileTheServerStopsIsRecordedOnceAndAPurchaseDeletionAsksWhy) {
  startServerWithAdministrator("Jefe", "clave-1");
  seedServerShop();
  joinClientToServer();
  client->signIn("Jefe", "clave-1");
  const std::string stockBefore = onServer("SELECT stock FROM products WHERE id = 'burger'");

  // One burger back, confirmed on the client; the server stops as it goes.
  const TransactionItem item = *testing::runUntilComplete(server->database->salesDao().getTransactionById(saleId));
  ReturnDialog::show(client->app->overlay(), client->container(), item);
  ASSERT_TRUE(runUntil([&] { return widgettest::countVisibleByName(client->win(), "return-line") == 1; }));
  clickCentre(*findByName(*findByName(client->win(), "return-line"), "return-line-plus"));
  ASSERT_TRUE(runUntil([&] { return widgettest::labelTextOf(client->win(), "return-total") == "-$4.00"; }));
  findAs<Gtk::Button>(client->win(), "return-confirm")->clicked();
  testing::runUntilComplete(syncServer()->stop());
  const auto connected = [&] { return client->container().read(syncClientProvider).state == SyncClientState::connected; };
  // The client hears of the stop after the server is done with it: until then
  // it counts as connected, and a confirm would go out on the closing socket.
  ASSERT_TRUE(runUntil([&] { return !connected(); }));
  // The answer came before the stop, or the wait for it runs out.
  clientClock->advance(ClientCommandGateway::kResultTimeout);
  ASSERT_TRUE(runUntil([&] {
    Gtk::Button* confirm = findAs<Gtk::Button>(client->win(), "return-confirm");
    return confirm == nullptr || confirm->get_sensitive();
  }));

  // The server is back, the client with it; an open dialog is confirmed again.
  testing::runUntilComplete(syncServer()->start());
  for (int second = 0; second < 120 && !connected(); ++second) {
    clientClock->advance(1s);
    runUntil(connected, 500ms);
  }
  ASSERT_TRUE(connected());
  if (findByName(client->win(), "return-confirm") != nullptr) {
    findAs<Gtk::Button>(client->win(), "return-confirm")->clicked();
    ASSERT_TRUE(runUntil([&] { return findByName(client->win(), "return-confirm") == nullptr; }))
        << "closed once the server answered";
  }
  ASSERT_TRUE(runUntil([&] { return onServer("SELECT COUNT(*) FROM sale_returns") == "1"; }));
  EXPECT_EQ(onServer("SELECT returned_quantity FROM sale_items"), "1");
  EXPECT_EQ(std::stod(onServer("SELECT stock FROM products WHERE id = 'burger'")), std::stod(stockBefore) + 1);

  // The purchase's deletion, on the client: the reason is asked first.
  widgettest::TestWindow window(1280, 860);
  PurchasesView purchases(client->container());
  window.show(purchases);
  Gtk::Window& w = window.window();
  ASSERT_TRUE(runUntil([&] { return purchases.table() != nullptr && purchases.table()->model().items().size() == 1; }));
  clickCentre(widgettest::waitUntilShown(purchases, "table-row-0"));
  clickCentre(widgettest::waitUntilShown(w, "purchase-detail-delete"));
  clickCentre(widgettest::waitUntilShown(w, "delete-confirm"));
  ASSERT_TRUE(runUntil([&] { return snackbarSays("Motivo obligatorio") || findByName(w, "delete-reason-error"); }));
  EXPECT_EQ(onServer("SELECT COUNT(*) FROM purchases"), "1");
  widgettest::typeInto(w, "delete-reason", "Factura duplicada");
  clickCentre(widgettest::waitUntilShown(w, "delete-confirm"));
  ASSERT_TRUE(runUntil([&] { return onServer("SELECT COUNT(*) FROM purchases") == "0"; }));
  EXPECT_EQ(std::stod(onServer("SELECT stock FROM products WHERE id = 'burger'")), std::stod(stockBefore) - 1)
      << "the purchase's two burgers left the stock with it";
  // The server takes a client's commands in order: the deletion sent after the
  // return has been applied, so a second recording of the return would show.
  EXPECT_EQ(onServer("SELECT COUNT(*) FROM sale_returns"), "1") << "recorded once";
}

TEST_F(ClientReturnsAndPurchasesTest, AManagersPurchaseAndWasteAreCorrectedAndDeletedByTheAdministratorOnTheServer) {
  using widgettest::pickPurchaseItem;
  using widgettest::setPurchaseField;
  using widgettest::waitUntilShown;
  startServerWithAdministrator("Jefe", "clave-1");
  ASSERT_NO_FATAL_FAILURE(seedPurchasingShop());
  joinClientToServer();
  client->signIn("Gerente", "gerente-1");

  {  // The manager records five kilos of flour at 3.50 and four burgers at 1.50.
    widgettest::TestWindow window(1280, 860);
    PurchasesView purchases(client->container());
    window.show(purchases);
    Gtk::Window& w = window.window();
    ASSERT_TRUE(runUntil([&] { return findByName(purchases, "purchases-content-empty") != nullptr; }));
    clickCentre(waitUntilShown(purchases, "purchases_create"));
    pickPurchaseItem(w, "Flo");
    setPurchaseField(w, "purchase-quantity", "5");
    setPurchaseField(w, "purchase-price", "3.5");
    clickCentre(waitUntilShown(w, "purchase-add"));
    pickPurchaseItem(w, "Bur");
    setPurchaseField(w, "purchase-quantity", "4");
    setPurchaseField(w, "purchase-price", "1.5");
    clickCentre(waitUntilShown(w, "purchase-add"));
    ASSERT_TRUE(runUntil([&] { return findByName(w, "purchase-line-1") != nullptr; }));
    clickCentre(waitUntilShown(w, "purchase-save"));
    ASSERT_TRUE(runUntil([&] { return findByName(w, "purchase-dialog") == nullptr; }));
    EXPECT_EQ(onServer("SELECT COUNT(*) FROM purchases"), "1");
    EXPECT_EQ(onServer("SELECT stock || '/' || unitary_price_buy FROM ingredients WHERE id = 'flour'"), "5.0/3.5");
    EXPECT_EQ(onServer("SELECT stock || '/' || unitary_price_buy FROM products WHERE id = 'burger'"), "14.0/1.5");
    EXPECT_EQ(onServer("SELECT total || ' ' || user_id || ' ' || working_turn_id || ' ' || "
                       "IFNULL(supplier_id, 'no supplier') FROM purchases"),
              "23.5 u-gerente turn no supplier")
        << "the dialog names no supplier";
    EXPECT_EQ(onServer("SELECT GROUP_CONCAT(total, ' ') FROM (SELECT total FROM purchase_items ORDER BY total)"),
              "6.0 17.5");
  }
  {  // Two burgers spoil in the open turn.
    widgettest::TestWindow window(1280, 860);
    MermasView mermas(client->container());
    window.show(mermas);
    Gtk::Window& w = window.window();
    ASSERT_TRUE(runUntil([&] { return findByName(mermas, "mermas-content-empty") != nullptr; }));
    clickCentre(waitUntilShown(mermas, "mermas_create"));
    clickCentre(waitUntilShown(w, "merma-form-item"));
    clickCentre(waitUntilShown(w, "merma-item-burger"));
    ASSERT_TRUE(runUntil([&] { return widgettest::labelTextOf(w, "merma-form-item-text") == "Burger"; }));
    widgettest::typeInto(w, "merma-form-quantity", "2");
    clickCentre(waitUntilShown(w, "merma-form-save"));
    ASSERT_TRUE(runUntil([&] { return findByName(w, "merma-form-save") == nullptr; }));
    EXPECT_EQ(onServer("SELECT COUNT(*) FROM mermas"), "1");
    EXPECT_EQ(onServer("SELECT stock FROM products WHERE id = 'burger'"), "12.0");
    EXPECT_EQ(onServer("SELECT working_turn_id || ' ' || movement_type || ' ' || quantity || ' ' || user_id "
                       "FROM stock_movements WHERE id = (SELECT id FROM mermas)"),
              "turn out 2.0 u-gerente");
  }
  // A supplier linked to the purchase elsewhere, which the correction keeps.
  testing::execOn(*server->database, "UPDATE purchases SET supplier_id = 'molino'");

  client->signOut("startup-client-card");
  rejoinLastServer();
  client->signIn("Jefe", "clave-1");
  {
    widgettest::TestWindow window(1280, 860);
    PurchasesView purchases(client->container());
    window.show(purchases);
    Gtk::Window& w = window.window();
    // The burgers were not bought: the administrator takes their line out.
    clickCentre(waitUntilShown(purchases, "table-row-0"));
    clickCentre(waitUntilShown(w, "purchase-detail-edit"));
    ASSERT_TRUE(runUntil([&] { return findByName(w, "purchase-line-1") != nullptr; }));
    clickCentre(waitUntilShown(w, "purchase-line-1-remove"));
    ASSERT_TRUE(runUntil([&] { return findByName(w, "purchase-line-1") == nullptr; }));
    widgettest::typeInto(w, "purchase-reason", "Hamburguesas no recibidas");
    clickCentre(waitUntilShown(w, "purchase-save"));
    ASSERT_TRUE(runUntil([&] { return findByName(w, "purchase-dialog") == nullptr; }));
    EXPECT_EQ(onServer("SELECT stock FROM products WHERE id = 'burger'"), "8.0");
    EXPECT_EQ(onServer("SELECT stock || '/' || unitary_price_buy FROM ingredients WHERE id = 'flour'"), "5.0/3.5");
    EXPECT_EQ(onServer("SELECT total || ' ' || user_id || ' ' || working_turn_id || ' ' || "
                       "IFNULL(supplier_id, 'no supplier') FROM purchases"),
              "17.5 u-gerente turn molino");
    EXPECT_EQ(onServer("SELECT COUNT(*) || ' ' || SUM(total) FROM purchase_items"), "1 17.5");

    // Four kilos of flour were used since: the deletion is refused and nothing changes.
    testing::execOn(*server->database, "UPDATE ingredients SET stock = 1 WHERE id = 'flour'");
    clickCentre(waitUntilShown(purchases, "table-row-0"));
    clickCentre(waitUntilShown(w, "purchase-detail-delete"));
    widgettest::typeInto(w, "delete-reason", "Duplicada");
    clickCentre(waitUntilShown(w, "delete-confirm"));
    ASSERT_TRUE(runUntil([&] { return snackbarSays("Stock insuficiente para revertir el ingrediente flour"); }));
    EXPECT_NE(findByName(w, "delete-confirm"), nullptr) << "the refused confirmation stays open";
    EXPECT_EQ(onServer("SELECT COUNT(*) || ' ' || total FROM purchases"), "1 17.5");
    EXPECT_EQ(onServer("SELECT COUNT(*) FROM purchase_items"), "1");
    EXPECT_EQ(onServer("SELECT stock FROM ingredients WHERE id = 'flour'"), "1.0");
    EXPECT_EQ(onServer("SELECT stock FROM products WHERE id = 'burger'"), "8.0");
  }
  {  // The spoiled burgers were counted twice: the waste goes, with its reason.
    widgettest::TestWindow window(1280, 860);
    MermasView mermas(client->container());
    window.show(mermas);
    Gtk::Window& w = window.window();
    clickCentre(waitUntilShown(mermas, "table-row-0"));
    clickCentre(waitUntilShown(w, "merma-detail-delete"));
    widgettest::typeInto(w, "delete-reason", "Registrada dos veces");
    clickCentre(waitUntilShown(w, "delete-confirm"));
    ASSERT_TRUE(runUntil([&] { return onServer("SELECT COUNT(*) FROM mermas") == "0"; }));
    EXPECT_EQ(onServer("SELECT stock FROM products WHERE id = 'burger'"), "10.0");
    EXPECT_EQ(onServer("SELECT COUNT(*) FROM stock_movements"), "0");
    ASSERT_TRUE(runUntil([&] { return findByName(mermas, "mermas-content-empty") != nullptr; }));
  }
}

}  // namespace
}  // namespace tarvex
