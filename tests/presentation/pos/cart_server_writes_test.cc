// SPDX-License-Identifier: MIT
// The cart's own writes on a server, through the process's interceptor: a
// cart tab, a line, a discount, a kitchen order and a sale with the orders it
// makes commit with their change-log rows in one transaction, so one whose
// change-log row cannot be stored is not stored either.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "network/providers/sync_write_interceptor.h"
#include "network/sync/hand_over_journal.h"
#include "network/sync/sync_operation_mode.h"
#include "presentation/pos/cart_fixture.h"

namespace tarvex::testing {
namespace {

// Runs cart operations against a real database with the sync write interceptor in place of the
// fixture's own, and checks that a refused log row undoes everything written with it. The fixture
// turns on server mode, signs in and opens a cart; each test then installs an SQLite trigger that
// rejects certain inserts, calls the cart and reads the tables back. Failures surface in two ways,
// as an exception or as a result plus a message, depending on the operation. After a refused tab
// operation the tests wait for the state to settle before using it again.
Override processInterceptor() {
  return syncInterceptorProvider.overrideWith([](Ref& ref) -> std::shared_ptr<SyncInterceptor> {
    return std::make_shared<SyncWriteInterceptor>(ref.container());
  });
}

class CartServerWritesTest : public ::testing::Test {
 protected:
  // Server mode is set before the cart opens, so the cart works in that mode from the start. The
  // product begins with 10 in stock, which is where the 9 in the tests comes from once one unit is
  // in a cart.
  void SetUp() override {
    f.container->read(syncModeProvider.notifier())->setServerMode();
    f.addProduct("cafe", 1.5, 10);
    f.signIn("ana", UserRole::admin);
    cart = f.openCart();
    f.waitFor(*cart, [](const CartStateViewModel& s) { return !s.instances[0].id.empty(); }, "the first cart");
  }
  // Runs the query as a scalar subquery cast to text, so counts and amounts compare as strings: a
  // real zero reads "0.0", an integer one "0". It must select a single column, only its first row
  // counts, and no row or NULL gives an empty string.
  std::string text(const std::string& sql) {
    const auto rows = runUntilComplete(f.database->customSelect("SELECT CAST((" + sql + ") AS TEXT)"));
    if (rows.empty() || sqlite::isNull(rows.front().at(0))) return {};
    return std::get<std::string>(rows.front().at(0));
  }
  /// Every change-log row of that entity type is refused from here on.
  void refuseLogOf(const std::string& entityType) {
    // ABORT makes the insert fail with an error, which the surrounding write then has to answer by
    // rolling back. The trigger name is fixed, so a second call in the same test needs the first
    // trigger dropped.
    runUntilComplete(f.database->customStatement("CREATE TRIGGER log_full BEFORE INSERT ON sync_logs WHEN NEW.entity_type = '" +
                                                 entityType + "' BEGIN SELECT RAISE(ABORT, 'change log full'); END"));
  }

  CartFixture f{true, {processInterceptor()}};
  // Declared after `f`, so the notifier reference is released before the fixture goes.
  std::shared_ptr<CartNotifier> cart;
};

TEST_F(CartServerWritesTest, ALineCommitsWithItsChangeLogRowsOrNotAtAll) {
  ASSERT_TRUE(runUntilComplete(cart->addToCartReporting(f.product("cafe"))));
  // Joining the quantities checks the number of lines too: a second line would read "1,1".
  EXPECT_EQ(text("SELECT group_concat(quantity) FROM cart_items"), "1");
  EXPECT_EQ(text("SELECT COUNT(*) FROM sync_logs WHERE entity_type = 'cartItem'"), "1");

  refuseLogOf("cartItem");
  // Adding the same product again would have made the quantity 2 and the stock 8. This call
  // reports the refusal as false plus a message instead of throwing.
  EXPECT_FALSE(runUntilComplete(cart->addToCartReporting(f.product("cafe"))));
  EXPECT_EQ(text("SELECT group_concat(quantity) FROM cart_items"), "1");
  EXPECT_DOUBLE_EQ(f.stockOf("cafe"), 9);
  EXPECT_EQ(f.messages.back(), "Server connection error");
}

TEST_F(CartServerWritesTest, ACartTabAddedOrRemovedWhoseChangeLogRowIsRefusedIsNotStored) {
  runUntilComplete(cart->addInstance("Mesa 2"));
  // The new tab has to be active before the product is added, because lines go to the active cart.
  f.waitFor(*cart, [](const CartStateViewModel& s) { return s.instances.size() == 2 && s.activeInstanceIndex == 1; },
            "the second tab");
  ASSERT_TRUE(runUntilComplete(cart->addToCartReporting(f.product("cafe"))));
  const CartInstanceViewModel second = cart->requireState().activeInstance();
  // Taken as a baseline before the trigger exists; the same count at the end shows that neither
  // refused operation left a log row.
  const std::string logged = text("SELECT COUNT(*) FROM sync_logs WHERE entity_type = 'cartInstance'");

  refuseLogOf("cartInstance");
  EXPECT_THROW(runUntilComplete(cart->addInstance("Mesa 3")), HandOverFailed);
  // The next call reads the active cart from the state, which has to have recovered from the
  // failed add first.
  f.waitSettled(*cart);
  EXPECT_THROW(runUntilComplete(cart->removeInstance(cart->requireState().activeInstance())), HandOverFailed);
  f.waitSettled(*cart);
  // Listed in order of insertion: "Mesa 3" never arrived and "Mesa 2" was not removed.
  EXPECT_EQ(text("SELECT group_concat(name, ',') FROM (SELECT name FROM cart_instances ORDER BY rowid)"),
            "Cliente 1,Mesa 2");
  EXPECT_EQ(text("SELECT COUNT(*) FROM pre_sales"), "2");
  // The refused add must not have moved the active mark away from the second tab either.
  EXPECT_EQ(text("SELECT is_active FROM cart_instances WHERE id = '" + second.id + "'"), "1");
  EXPECT_EQ(text("SELECT group_concat(quantity) FROM cart_items"), "1");
  EXPECT_DOUBLE_EQ(f.stockOf("cafe"), 9);
  EXPECT_EQ(text("SELECT COUNT(*) FROM sync_logs WHERE entity_type = 'cartInstance'"), logged);
  EXPECT_EQ(cart->requireState().instances.size(), 2u);
}

TEST_F(CartServerWritesTest, ACartsOwnAuditEntryCommitsWithItsWriteOrNotAtAll) {
  runUntilComplete(cart->addInstance("Mesa 2"));
  f.waitFor(*cart, [](const CartStateViewModel& s) { return s.instances.size() == 2 && s.activeInstanceIndex == 1; },
            "the second tab");
  const std::string second = cart->requireState().activeInstance().id;
  // The entry is found by its text and has to point at the id of the new cart.
  EXPECT_EQ(text("SELECT entity_id FROM audit_logs WHERE details = 'Nueva instancia: Mesa 2'"), second);

  // A write that does not commit leaves no entry.
  refuseLogOf("cartInstance");
  EXPECT_THROW(runUntilComplete(cart->addInstance("Mesa 3")), HandOverFailed);
  f.waitSettled(*cart);
  EXPECT_THROW(runUntilComplete(cart->removeInstance(cart->requireState().activeInstance())), HandOverFailed);
  f.waitSettled(*cart);
  EXPECT_THROW(runUntilComplete(cart->clearCart()), HandOverFailed);
  f.waitSettled(*cart);
  // Counts the entries of all three refused operations at once, so a single leftover would show.
  EXPECT_EQ(text("SELECT COUNT(*) FROM audit_logs WHERE details IN ('Nueva instancia: Mesa 3', "
                 "'Instancia eliminada: Mesa 2', 'Carrito vaciado')"),
            "0");
  // With this trigger gone, the failures that follow can come only from the audit log.
  runUntilComplete(f.database->customStatement("DROP TRIGGER log_full"));

  // An entry that cannot be stored takes its write with it.
  ASSERT_TRUE(runUntilComplete(cart->addToCartReporting(f.product("cafe"))));
  runUntilComplete(f.database->customStatement(
      "CREATE TRIGGER audit_full BEFORE INSERT ON audit_logs WHEN NEW.entity_type = 'cart' "
      "BEGIN SELECT RAISE(ABORT, 'audit log full'); END"));
  // Only the failure is required here, not its type, unlike the refusals of the change log above.
  EXPECT_ANY_THROW(runUntilComplete(cart->clearCart()));
  f.waitSettled(*cart);
  EXPECT_EQ(text("SELECT group_concat(quantity) FROM cart_items WHERE cart_instance_id = '" + second + "'"), "1");
  // Had the clearing gone through in part, the unit would be back in stock and this would read 10.
  EXPECT_DOUBLE_EQ(f.stockOf("cafe"), 9);
  EXPECT_ANY_THROW(runUntilComplete(cart->removeInstance(cart->requireState().activeInstance())));
  f.waitSettled(*cart);
  EXPECT_EQ(text("SELECT COUNT(*) FROM cart_instances"), "2");

  runUntilComplete(f.database->customStatement("DROP TRIGGER audit_full"));
  // The same call succeeds once the trigger is dropped, which shows that the refused entry was
  // what held it back.
  runUntilComplete(cart->clearCart());
  EXPECT_EQ(text("SELECT entity_id FROM audit_logs WHERE details = 'Carrito vaciado'"), second);
  EXPECT_EQ(text("SELECT COUNT(*) FROM cart_items"), "0");
}

TEST_F(CartServerWritesTest, ADiscountWhoseChangeLogRowIsRefusedIsNotStored) {
  refuseLogOf("cartInstance");
  EXPECT_THROW(runUntilComplete(cart->applyGlobalDiscount(DiscountType::percentage, 10)), HandOverFailed);
  EXPECT_EQ(text("SELECT discount_value FROM cart_instances"), "0.0");
  // Zero also means that opening the first cart logged no row of this type.
  EXPECT_EQ(text("SELECT COUNT(*) FROM sync_logs WHERE entity_type = 'cartInstance'"), "0");
}

TEST_F(CartServerWritesTest, AKitchenOrderWhoseChangeLogRowIsRefusedIsNotStored) {
  ASSERT_TRUE(runUntilComplete(cart->addToCartReporting(f.product("cafe"))));
  f.waitFor(*cart, [](const CartStateViewModel& s) { return s.instances[0].items.size() == 1; }, "the line");
  // Only the order's own log row is refused, yet its items and their log rows must vanish too,
  // since they share the transaction.
  refuseLogOf("comanda");
  EXPECT_THROW(runUntilComplete(cart->setSendStrategy(cart->requireState().activeInstance().items[0],
                                                      SendStrategy::immediate)),
               HandOverFailed);
  EXPECT_EQ(text("SELECT COUNT(*) FROM comandas"), "0");
  EXPECT_EQ(text("SELECT COUNT(*) FROM comanda_items"), "0");
  EXPECT_EQ(text("SELECT COUNT(*) FROM sync_logs WHERE entity_type IN ('comanda', 'comandaItem')"), "0");
}

TEST_F(CartServerWritesTest, ASaleWhoseKitchenOrdersChangeLogRowIsRefusedIsNotStored) {
  // The payment names this method by its id; with the row stored, a missing method cannot be what
  // stops the sale.
  runUntilComplete(f.database->customStatement("INSERT INTO payment_methods (id, label) VALUES ('cash', 'Efectivo')"));
  ASSERT_TRUE(runUntilComplete(cart->addToCartReporting(f.product("cafe"))));
  f.waitFor(*cart, [](const CartStateViewModel& s) { return s.instances[0].items.size() == 1; }, "the line");
  // The refusal hits the kitchen order and not the sale itself, so the missing sale below proves
  // that both commit together.
  refuseLogOf("comanda");
  const double total = cart->requireState().activeInstance().grandTotal();
  // Paying the exact total rules out a shortfall as the cause. A refused sale returns no value
  // instead of throwing, and the reason reaches the user as a message.
  EXPECT_EQ(runUntilComplete(cart->processPayment({.method = "cash", .amountPaid = total, .total = total})), std::nullopt);
  EXPECT_EQ(text("SELECT COUNT(*) FROM sales"), "0");
  EXPECT_EQ(text("SELECT COUNT(*) FROM comandas"), "0");
  EXPECT_EQ(f.messages.back(), "Server connection error");
}

}  // namespace
}  // namespace tarvex::testing
