// SPDX-License-Identifier: MIT
// The checkout of the active cart: its refusals, the stored sale and its
// hand-overs, the kitchen orders of unsent lines, and the undo of a sale
// whose hand-over failed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>

#include <string>
#include <vector>

#include "core/async/worker.h"
#include "data/daos/comandas_dao.h"
#include "data/daos/pre_sales_dao.h"
#include "data/daos/sales_dao.h"
#include "data/daos/working_turns_dao.h"
#include "data/tables/payment_methods.h"
#include "data/tables/taxes.h"
#include "data/providers/preferences_provider.h"
#include "network/providers/sync_write_interceptor.h"
#include "network/sync/sync_operation_mode.h"
#include "support/temporary_folder.h"
#include "presentation/pos/cart_fixture.h"
#include "presentation/pos/cart_notifier.h"
#include "repositories/cart/cart_repository.h"
#include "repositories/cart/cart_repository_provider.h"

namespace tarvex::testing {
namespace {

class CartCheckoutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    f.addProduct("dish", 10, 20);
    f.addProduct("drink", 2.5, 20);
    runUntilComplete(f.database->products().insert(
        ProductsCompanion::insert("Pan", {.id = std::string("bread"), .unitaryPriceSell = 1.0, .stock = 20.0})));
    runUntilComplete(f.database->taxes().insert(TaxesCompanion::insert("IVA", {.rate = 16.0})));
    cash = paymentMethod("Efectivo");
    house = paymentMethod("Cuenta casa");
    f.signIn("ana", UserRole::admin);
    cart = f.openCart();
    f.waitFor(*cart, [](const CartStateViewModel& s) {
      return !s.instances[0].id.empty() && s.instances[0].activeTaxes.size() == 1;
    }, "the first cart with its tax");
  }

  std::string paymentMethod(const std::string& label) {
    const auto rows = runUntilComplete(f.database->customSelect("SELECT id FROM payment_methods WHERE label = ?", {label}));
    if (!rows.empty()) return std::get<std::string>(rows.front().at(0));
    runUntilComplete(f.database->paymentMethods().insert(PaymentMethodsCompanion::insert(label, {.id = "pm-" + label})));
    return "pm-" + label;
  }
  CartInstanceViewModel active() { return cart->requireState().activeInstance(); }
  void add(const std::string& productId, int units = 1) {
    for (int i = 0; i < units; ++i) runUntilComplete(cart->addToCart(f.product(productId)));
  }
  CartNotifier::Payment paying(std::string method, double amountPaid = 100) {
    // As the payment dialog gives it: no change below zero.
    return CartNotifier::Payment{.method = std::move(method), .amountPaid = amountPaid,
                                 .change = std::max(0.0, amountPaid - active().grandTotal()),
                                 .total = active().grandTotal()};
  }
  WorkingTurn turn() { return *runUntilComplete(f.database->workingTurnsDao().getWorkingTurnById("turn")); }
  std::int64_t salesStored() {
    const auto rows = runUntilComplete(f.database->customSelect("SELECT COUNT(*) FROM sales"));
    return std::get<std::int64_t>(rows.front().at(0));
  }
  std::vector<Comanda> ordersOf(const std::string& preSaleId) {
    return runUntilComplete(f.database->comandasDao().getComandasByPreSaleId(preSaleId));
  }
  PreSaleStatus preSaleStatus(const std::string& id) {
    return runUntilComplete(f.database->preSalesDao().getPreSaleById(id))->status;
  }

  CartFixture f;
  std::shared_ptr<CartNotifier> cart;
  std::string cash;
  std::string house;
};

TEST_F(CartCheckoutTest, RefusalsTellWhyAndLeaveEverythingAsItWas) {
  f.messages.clear();
  EXPECT_EQ(runUntilComplete(cart->processPayment(paying(cash))), std::nullopt);
  EXPECT_EQ(f.messages, std::vector<std::string>{"The cart is empty"});

  add("dish");
  struct Case {
    std::string what;
    double shownTotalOffset;
    std::function<void()> arrange;
    std::function<void()> undo;
    std::string message;
  };
  const std::string preSaleId = *active().preSaleId;
  const std::vector<Case> cases{
      {"the total changed", 0.01, [] {}, [] {}, "The cart total changed. Close the payment and try again."},
      {"no open turn", 0, [&] { runUntilComplete(f.database->customStatement("UPDATE working_turns SET end_time = start_time")); },
       [&] { runUntilComplete(f.database->customStatement("UPDATE working_turns SET end_time = NULL")); }, "No open shift"},
      {"the pre-sale is not active", 0,
       [&] { runUntilComplete(f.database->customStatement("UPDATE pre_sales SET status = 'cancelled' WHERE id = ?", {preSaleId})); },
       [&] { runUntilComplete(f.database->customStatement("UPDATE pre_sales SET status = 'active' WHERE id = ?", {preSaleId})); },
       "The pre-sale is not in active status"},
      {"stock below zero", 0, [&] { runUntilComplete(f.database->customStatement("UPDATE products SET stock = -1 WHERE id = 'dish'")); },
       [&] { runUntilComplete(f.database->customStatement("UPDATE products SET stock = 19 WHERE id = 'dish'")); },
       "No products available"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    f.messages.clear();
    CartNotifier::Payment payment = paying(cash);
    payment.total += c.shownTotalOffset;
    EXPECT_EQ(runUntilComplete(cart->processPayment(payment)), std::nullopt);
    EXPECT_EQ(f.messages, std::vector<std::string>{c.message});
    EXPECT_EQ(salesStored(), 0);
    EXPECT_EQ(active().items.size(), 1u);
    EXPECT_FALSE(cart->paymentInProgress());
    c.undo();
  }
  // Within half a cent the shown total passes.
  CartNotifier::Payment payment = paying(cash);
  payment.total += 0.004;
  EXPECT_NE(runUntilComplete(cart->processPayment(payment)), std::nullopt);
}

TEST_F(CartCheckoutTest, ASaleIsStoredSentToTheKitchenMirroredAndTheCartEmptied) {
  add("dish", 2);
  add("drink");
  add("bread");
  ASSERT_TRUE(runUntilComplete(cart->setSendStrategy(active().items[1], SendStrategy::immediate)));
  const CartInstanceViewModel paid = active();
  const std::string soldPreSale = *paid.preSaleId;
  f.interceptor->saleCalls.clear();
  f.interceptor->kitchenCalls.clear();
  // Another terminal's sale raised the turn while this cart was open.
  runUntilComplete(f.database->workingTurnsDao().updateWorkingTurnSales("turn", 7.0, 1.0));

  CartNotifier::Payment payment = paying(cash, 50);
  payment.currencyId = std::nullopt;
  payment.exchangeRate = 1;
  const std::optional<std::string> saleId = runUntilComplete(cart->processPayment(payment));
  ASSERT_TRUE(saleId);

  const Sale sale = *runUntilComplete(f.database->salesDao().getSaleById(*saleId));
  EXPECT_DOUBLE_EQ(sale.total, paid.grandTotal());
  EXPECT_DOUBLE_EQ(sale.amountPaid, 50);
  EXPECT_DOUBLE_EQ(sale.taxAmount, paid.totalTaxAmount());
  EXPECT_EQ(runUntilComplete(f.database->salesDao().getSaleItems(*saleId)).size(), 3u);
  EXPECT_EQ(preSaleStatus(soldPreSale), PreSaleStatus::paid);

  // The dish gets its order at payment, the drink keeps the one it had, the bread has no area.
  std::vector<Comanda> orders = ordersOf(soldPreSale);
  ASSERT_EQ(orders.size(), 2u);
  for (const Comanda& order : orders) EXPECT_EQ(order.status, ComandaStatus::pendiente);
  EXPECT_EQ(f.interceptor->kitchenCalls, std::vector<std::string>{"comanda create pendiente dish x2"});

  const CartInstanceViewModel emptied = active();
  EXPECT_TRUE(emptied.items.empty());
  EXPECT_EQ(emptied.id, paid.id);
  ASSERT_TRUE(emptied.preSaleId);
  EXPECT_NE(*emptied.preSaleId, soldPreSale);
  EXPECT_EQ(preSaleStatus(*emptied.preSaleId), PreSaleStatus::active);

  // The turn is handed over as it stands after the checkout, the other sale included.
  const WorkingTurn after = turn();
  EXPECT_DOUBLE_EQ(after.accumulatedSales, 7.0 + paid.grandTotal());
  // In the sale's own transaction: the sale, the turn, the pre-sales, then the
  // kitchen order the sale made with its pre-sale.
  const std::vector<std::string> expected{
      "sale " + *saleId + " " + formatReal(paid.grandTotal()),
      "turn turn " + formatReal(after.accumulatedSales) + " " + formatReal(after.taxAmount),
      "pre-sale paid " + soldPreSale + " " + *saleId,
      "pre-sale create " + *emptied.preSaleId,
      "pre-sale create " + soldPreSale};
  EXPECT_EQ(f.interceptor->saleCalls, expected);
  EXPECT_EQ(f.interceptor->calls.back(), "update " + paid.id + " discount none customer none");
  // The stock was taken when the lines entered the cart, and only then.
  EXPECT_DOUBLE_EQ(f.stockOf("dish"), 18);
}

// From the confirmation to the emptied cart, the sale with its kitchen
// orders is one trip to the database; only the watch of the stored carts,
// woken by its commit, may add its own read.
TEST_F(CartCheckoutTest, ThePaymentIsOneDatabaseJobWhateverTheLines) {
  add("dish", 2);
  add("drink");
  add("bread", 3);
  f.waitSettled(*cart);
  const std::uint64_t before = Worker::jobsSent();
  ASSERT_TRUE(runUntilComplete(cart->processPayment(paying(cash))));
  EXPECT_LE(Worker::jobsSent() - before, 2u);
  EXPECT_TRUE(active().items.empty());
  EXPECT_EQ(f.interceptor->kitchenCalls.size(), 2u);
}

TEST_F(CartCheckoutTest, ASecondPaymentWhileOneRunsDoesNothing) {
  add("dish");
  auto first = cart->processPayment(paying(cash));
  AsyncScope scope;
  std::optional<std::optional<std::string>> firstResult;
  scope.spawn([](Task<std::optional<std::string>> t, std::optional<std::optional<std::string>>* out) -> Task<void> {
    *out = co_await std::move(t);
  }(std::move(first), &firstResult));
  ASSERT_TRUE(cart->paymentInProgress());
  f.messages.clear();
  EXPECT_EQ(runUntilComplete(cart->processPayment(paying(cash))), std::nullopt);
  EXPECT_TRUE(f.messages.empty());
  runUntil([&] { return firstResult.has_value(); }, kDefaultTimeout, "the first payment");
  EXPECT_TRUE(*firstResult);
  EXPECT_EQ(salesStored(), 1);
}

TEST_F(CartCheckoutTest, AHouseAccountSaleLeavesTheTurnsSalesAndAddsItsTax) {
  add("dish");
  const CartInstanceViewModel paid = active();
  ASSERT_TRUE(runUntilComplete(cart->processPayment(paying(house, 0))));
  EXPECT_DOUBLE_EQ(turn().accumulatedSales, 0);
  EXPECT_DOUBLE_EQ(turn().taxAmount, paid.totalTaxAmount());
}

// The undo takes back exactly what the checkout did, whoever is signed in.
class CartCheckoutUndoTest : public CartCheckoutTest, public ::testing::WithParamInterface<UserRole> {};

TEST_P(CartCheckoutUndoTest, AFailedSaleHandOverUndoesTheSaleWhole) {
  add("dish", 2);
  add("drink");
  runUntilComplete(cart->applyGlobalDiscount(DiscountType::fixed, 1.0));
  ASSERT_TRUE(runUntilComplete(cart->setItemNotes(active().items[1], "con hielo")));
  ASSERT_TRUE(runUntilComplete(cart->setSendStrategy(active().items[1], SendStrategy::immediate)));
  f.signIn("ana", GetParam());
  f.waitSettled(*cart);
  runUntilComplete(f.database->workingTurnsDao().updateWorkingTurnSales("turn", 7.0, 1.0));
  const WorkingTurn before = turn();
  const CartInstanceViewModel paid = active();
  const std::string preSaleId = *paid.preSaleId;
  const double dishStock = f.stockOf("dish");
  const double drinkStock = f.stockOf("drink");
  f.interceptor->failSale = true;
  f.messages.clear();

  EXPECT_EQ(runUntilComplete(cart->processPayment(paying(GetParam() == UserRole::admin ? cash : house))), std::nullopt);
  EXPECT_EQ(f.messages, std::vector<std::string>{"Server connection error"});
  EXPECT_EQ(salesStored(), 0);
  EXPECT_DOUBLE_EQ(turn().accumulatedSales, before.accumulatedSales);
  EXPECT_DOUBLE_EQ(turn().taxAmount, before.taxAmount);
  EXPECT_EQ(preSaleStatus(preSaleId), PreSaleStatus::active);
  EXPECT_DOUBLE_EQ(f.stockOf("dish"), dishStock);
  EXPECT_DOUBLE_EQ(f.stockOf("drink"), drinkStock);
  for (const Comanda& order : ordersOf(preSaleId)) {
    if (order.status == ComandaStatus::cancelado) { EXPECT_EQ(order.cancellationReason, "Sale reverted due to sync failure"); }
  }

  f.waitFor(*cart, [&](const CartStateViewModel& s) {
    return s.activeInstance().items.size() == 2 && s.activeInstance().preSaleId == preSaleId;
  }, "the lines back from the store");
  const CartInstanceViewModel restored = active();
  EXPECT_EQ(restored.items[0].quantity, 2);
  EXPECT_EQ(restored.items[1].notes, "con hielo");
  // Nothing was stored: the sent line keeps its kitchen order.
  EXPECT_TRUE(restored.items[1].isSent());
  EXPECT_EQ(restored.discountType, DiscountType::fixed);
  EXPECT_DOUBLE_EQ(restored.grandTotal(), paid.grandTotal());

  // Paying again sells the lines once: the stock moves no further.
  f.interceptor->failSale = false;
  EXPECT_TRUE(runUntilComplete(cart->processPayment(paying(cash))));
  EXPECT_DOUBLE_EQ(f.stockOf("dish"), dishStock);
  EXPECT_DOUBLE_EQ(f.stockOf("drink"), drinkStock);
  EXPECT_DOUBLE_EQ(turn().accumulatedSales, before.accumulatedSales + paid.grandTotal());
}

INSTANTIATE_TEST_SUITE_P(Roles, CartCheckoutUndoTest, ::testing::Values(UserRole::admin, UserRole::waiter),
                         [](const auto& info) { return std::string(enumName(info.param)); });

TEST_F(CartCheckoutTest, AStoredSaleWhoseKitchenOrdersFailIsReportedStoredAndTheOrdersCanBeSentAgain) {
  add("dish");
  add("bread");
  const CartInstanceViewModel paid = active();
  const std::string preSaleId = *paid.preSaleId;
  runUntilComplete(f.database->customStatement(
      "CREATE TRIGGER kitchen_printer_off BEFORE INSERT ON comandas BEGIN SELECT RAISE(ABORT, 'kitchen offline'); END"));
  f.messages.clear();

  const std::optional<std::string> saleId = runUntilComplete(cart->processPayment(paying(cash)));
  ASSERT_TRUE(saleId);
  EXPECT_EQ(f.messages,
            std::vector<std::string>{"Sale saved. The kitchen orders could not be sent; you can send them again."});
  EXPECT_EQ(salesStored(), 1);
  EXPECT_TRUE(active().items.empty());
  EXPECT_THAT(f.interceptor->saleCalls, ::testing::Contains("sale " + *saleId + " " + formatReal(paid.grandTotal())));
  EXPECT_TRUE(cart->hasPendingComandas());
  EXPECT_TRUE(ordersOf(preSaleId).empty());

  f.messages.clear();
  EXPECT_FALSE(runUntilComplete(cart->sendPendingComandas()));
  EXPECT_EQ(f.messages.size(), 1u);
  runUntilComplete(f.database->customStatement("DROP TRIGGER kitchen_printer_off"));
  EXPECT_TRUE(runUntilComplete(cart->sendPendingComandas()));
  EXPECT_FALSE(cart->hasPendingComandas());
  const std::vector<Comanda> orders = ordersOf(preSaleId);
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders[0].status, ComandaStatus::pendiente);
}

}  // namespace
}  // namespace tarvex::testing

namespace tarvex::testing {
namespace {

// A server terminal with the process's own interceptor: each hand-over of
// the checkout is one row of the change log other terminals read.
class CartCheckoutServerTest : public ::testing::Test {
 protected:
  static std::vector<Override> serverParts(const std::filesystem::path& prefs) {
    return {syncInterceptorProvider.overrideWith(
                [](Ref& ref) -> std::shared_ptr<SyncInterceptor> { return std::make_shared<SyncWriteInterceptor>(ref.container()); }),
            preferencesStoreProvider.overrideWith([prefs](Ref) { return PreferencesStore::open(prefs); })};
  }
  std::vector<std::string> changeLog() {
    std::vector<std::string> rows;
    for (const auto& row : runUntilComplete(f.database->customSelect(
             "SELECT op_type, entity_type FROM sync_logs WHERE entity_type <> 'auditLog' ORDER BY id"))) {
      rows.push_back(std::get<std::string>(row.at(0)) + " " + std::get<std::string>(row.at(1)));
    }
    return rows;
  }

  TemporaryFolder prefs;
  CartFixture f{true, serverParts(prefs.path() / "prefs")};
};

TEST_F(CartCheckoutServerTest, TheSaleAndItsEffectsReachTheChangeLogWithTheCommit) {
  f.addProduct("dish", 10, 20);
  f.container->read(syncModeProvider.notifier())->setServerMode();
  f.signIn("ana", UserRole::admin);
  std::shared_ptr<CartNotifier> cart = f.openCart();
  f.waitFor(*cart, [](const CartStateViewModel& s) { return !s.instances[0].id.empty(); }, "the first cart");
  runUntilComplete(cart->addToCart(f.product("dish")));
  const CartInstanceViewModel paid = cart->requireState().activeInstance();
  const std::size_t before = changeLog().size();
  runUntilComplete(f.database->workingTurnsDao().updateWorkingTurnSales("turn", 7.0, 0.0));

  const double total = paid.grandTotal();
  const std::optional<std::string> saleId =
      runUntilComplete(cart->processPayment(CartNotifier::Payment{.method = "cash", .amountPaid = total, .total = total}));
  ASSERT_TRUE(saleId);
  std::vector<std::string> log = changeLog();
  log.erase(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(before));
  // The checkout's rows commit with the sale, the sale first (a replica marks
  // a pre-sale paid only by a sale it holds); the kitchen orders made from it follow.
  const std::vector<std::string> expected{"create sale",        "create saleItem",    "update workingTurn",
                                          "update preSale",     "create preSale",     "update cartInstance",
                                          "create comanda",     "create comandaItem", "create preSale"};
  EXPECT_EQ(log, expected);
  const auto turnRows = runUntilComplete(f.database->customSelect(
      "SELECT payload FROM sync_logs WHERE entity_type = 'workingTurn' ORDER BY id DESC LIMIT 1"));
  ASSERT_EQ(turnRows.size(), 1u);
  const Json turnChange = Json::parse(std::get<std::string>(turnRows.front().at(0)));
  EXPECT_EQ(turnChange, (Json{{"id", "turn"}, {"accumulatedSales", 7.0 + total}, {"taxAmount", 0.0}}));
}

}  // namespace
}  // namespace tarvex::testing
