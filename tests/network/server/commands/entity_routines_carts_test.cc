// SPDX-License-Identifier: MIT
// The plain writes of carts, cart lines, pre-sales, kitchen orders, working
// turns and audit entries, run as the mutation service runs them: through the
// dispatch and the read-back of the canonical operations, on the worker.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/l10n/refusal.h"
#include "data/sqlite/sql_value.h"
#include "network/server/commands/database_operations.h"
#include "network/server/server_database_fixture.h"

namespace tarvex {
namespace {

// Sends plain operations through the dispatch on the worker, then checks the database by SQL and,
// where it matters, the operations that came back. The seeded numbers are the base of the sums in
// the tests: 10 coffees, 4 teas and 100 of milk, with 10 of milk in each coffee. Cart lines take
// from these stocks, so most cart tests follow the same three figures through a series of writes.
class CartRoutinesTest : public testing::ServerDatabaseTest {
 protected:
  // Users, products and ingredients go in before the recipe, cart and turn that refer to them. Tea
  // has no recipe, so its lines leave the milk alone.
  void SetUp() override {
    exec("INSERT INTO users (id, name, password) VALUES ('ana', 'Ana', '')");
    exec("INSERT INTO products (id, name, stock) VALUES ('cafe', 'Café', 10), ('te', 'Té', 4)");
    exec("INSERT INTO ingredients (id, name, unitary_price_buy, stock, stock_min, unit)"
         " VALUES ('leche', 'Leche', 1, 100, 0, 'g')");
    exec("INSERT INTO product_ingredients (product_id, ingredient_id, quantity) VALUES ('cafe', 'leche', 10)");
    exec("INSERT INTO cart_instances (id, user_id, name) VALUES ('c1', 'ana', 'Mesa 1')");
    exec("INSERT INTO working_turns (id, opened_by_user_id, start_time, initial_cash) VALUES ('t1', 'ana', 0, 0)");
  }

  // An empty principal stands for the server's own job and is passed on as a null pointer.
  // Otherwise the pointer leads to the copy held by the lambda, which lives as long as the call.
  std::vector<Operation> apply(OperationType type, const std::string& entityType, const std::string& entityId,
                               std::optional<Json> data, std::optional<ActorPrincipal> principal = std::nullopt) {
    return onWorker([op = Operation::make(type, entityType, entityId, std::move(data)),
                     principal, now = serverNow](DatabaseSession& session) {
      return database_operations::executeAndCollect(session, op, principal ? &*principal : nullptr, now);
    });
  }
  // Sends an update even for a new id, so the same helper creates a line and rewrites it. It
  // leaves out notes, discount and send strategy, which a later check depends on.
  std::vector<Operation> line(const std::string& id, std::int64_t quantity, const std::string& product = "cafe") {
    return apply(OperationType::update, "cartItem", id,
                 Json{{"cartItemId", id}, {"cartInstanceId", "c1"}, {"productId", product}, {"quantity", quantity}});
  }

  // Gives -1 when there is no row or the value is NULL, so that value doubles as the test for a
  // cleared column. SQLite may hand back an integer or a real, and both come out as double.
  double number(const std::string& sql) {
    return onWorker([sql](DatabaseSession& s) {
      const auto rows = s.select(sql);
      if (rows.empty() || sqlite::isNull(rows.at(0).at(0))) return -1.0;
      const sqlite::SqlValue& v = rows.at(0).at(0);
      if (const auto* i = std::get_if<std::int64_t>(&v)) return static_cast<double>(*i);
      return std::get<double>(v);
    });
  }
  std::string text(const std::string& sql) {
    return onWorker([sql](DatabaseSession& s) {
      const auto rows = s.select(sql);
      if (rows.empty() || sqlite::isNull(rows.at(0).at(0))) return std::string("<none>");
      return std::get<std::string>(rows.at(0).at(0));
    });
  }
  double stock(const std::string& product) { return number("SELECT stock FROM products WHERE id = '" + product + "'"); }
  double milk() { return number("SELECT stock FROM ingredients WHERE id = 'leche'"); }

  // Looks for one operation anywhere in the list. Its place is not checked, so this suits tests
  // where the order is not the point.
  static bool names(const std::vector<Operation>& ops, const std::string& type, const std::string& id,
                    OperationType as) {
    for (const Operation& op : ops) {
      if (op.entityType == type && op.entityId == id && op.type == as) return true;
    }
    return false;
  }
};

TEST_F(CartRoutinesTest, ALineHoldsItsUnitsReservedWhileItExists) {
  line("l1", 3);
  // Three coffees leave 10 - 3 = 7 in stock and use 3 x 10 = 30 of the 100 milk.
  EXPECT_EQ(stock("cafe"), 7);
  EXPECT_EQ(milk(), 70);
  line("l1", 5);
  // The line goes from 3 to 5, and the stock ends at 10 - 5 = 5. Taking 5 more on top of the first
  // 3 would have left 2.
  EXPECT_EQ(stock("cafe"), 5);
  EXPECT_EQ(number("SELECT quantity FROM cart_items WHERE id = 'l1'"), 5);
  line("l1", 2);
  EXPECT_EQ(stock("cafe"), 8);
  line("l1", 0);
  // A quantity of 0 deletes the line and returns what it still held, so both stocks are back at
  // their start.
  EXPECT_EQ(stock("cafe"), 10);
  EXPECT_EQ(milk(), 100);
  EXPECT_EQ(number("SELECT COUNT(*) FROM cart_items"), 0);

  // Without a line id the cart's line of the product is found.
  line("l2", 2);
  apply(OperationType::update, "cartItem", "",
        Json{{"cartInstanceId", "c1"}, {"productId", "cafe"}, {"quantity", 3.9}, {"notes", "sin azúcar"}});
  // The 3.9 is cut to 3 and not rounded to 4, and the stock follows the stored value: 10 - 3 = 7.
  EXPECT_EQ(number("SELECT quantity FROM cart_items WHERE id = 'l2'"), 3);  // truncated
  EXPECT_EQ(stock("cafe"), 7);
  // Missing discount and send strategy clear them; missing notes keep them.
  exec("UPDATE cart_items SET discount_type = 'percent', discount_value = 5, send_strategy = 'notSent' WHERE id = 'l2'");
  // Writes the same quantity again, so the only possible changes are those caused by the keys that
  // line() leaves out.
  line("l2", 3);
  EXPECT_EQ(text("SELECT discount_type FROM cart_items WHERE id = 'l2'"), "<none>");
  EXPECT_EQ(number("SELECT discount_value FROM cart_items WHERE id = 'l2'"), 0);
  EXPECT_EQ(text("SELECT send_strategy FROM cart_items WHERE id = 'l2'"), "<none>");
  EXPECT_EQ(text("SELECT notes FROM cart_items WHERE id = 'l2'"), "sin azúcar");
}

// Changing the product has to release the old reservation and take the new one in the same write.
TEST_F(CartRoutinesTest, ALineRewrittenToAnotherProductMovesBothReservations) {
  line("l1", 3);
  line("l1", 2, "te");
  // The 3 coffees and their 30 milk are returned, while 4 - 2 = 2 teas remain.
  EXPECT_EQ(stock("cafe"), 10);
  EXPECT_EQ(milk(), 100);
  EXPECT_EQ(stock("te"), 2);
  EXPECT_EQ(text("SELECT product_id FROM cart_items WHERE id = 'l1'"), "te");

  // More than the new product has: nothing moves.
  line("l1", 1);
  EXPECT_EQ(stock("te"), 4);
  try {
    line("l1", 5, "te");
    // FAIL records the failure and returns from the test. It does not throw, so the handler below
    // does not see it.
    FAIL() << "no refusal";
  } catch (const std::exception& error) {
    EXPECT_STREQ(error.what(), "Stock insuficiente para el producto te");
  }
  // The line held 1 coffee and asked for 5 of 4 teas. The coffee must still be reserved after the
  // refusal, so giving back the old units may not outlast a failed write.
  EXPECT_EQ(stock("cafe"), 9);
  EXPECT_EQ(stock("te"), 4);
  EXPECT_EQ(text("SELECT product_id FROM cart_items WHERE id = 'l1'"), "cafe");
}

TEST_F(CartRoutinesTest, RefusalsAndNonWritesChangeNothing) {
  // One more than the 10 in stock; neither the product nor its milk may have moved afterwards.
  EXPECT_THROW(line("l1", 11), Refusal);
  EXPECT_EQ(stock("cafe"), 10);
  EXPECT_EQ(milk(), 100);
  try {
    apply(OperationType::create, "cartItem", "l9",
          Json{{"cartItemId", "l9"}, {"cartInstanceId", "nope"}, {"productId", "cafe"}, {"quantity", 1}});
    FAIL() << "no refusal";
  } catch (const std::exception& error) {
    // The cart is checked by the routine, so the caller gets a message with the cart's id.
    EXPECT_STREQ(error.what(), "Cart instance nope does not exist on server");
  }
  // A quantity given as text is an error and is not converted, and the same goes for an unknown
  // send strategy below.
  EXPECT_ANY_THROW(apply(OperationType::create, "cartItem", "l9",
                         Json{{"cartInstanceId", "c1"}, {"productId", "cafe"}, {"quantity", "2"}}));
  EXPECT_ANY_THROW(apply(OperationType::create, "cartItem", "l9",
                         Json{{"cartInstanceId", "c1"}, {"productId", "cafe"}, {"quantity", 1}, {"sendStrategy", "x"}}));
  // Without a cart or product id, or without data, nothing happens.
  apply(OperationType::create, "cartItem", "l9", Json{{"productId", "cafe"}, {"quantity", 1}});
  // Counts over the whole table, so it also shows that none of the failed attempts above left a
  // line behind.
  EXPECT_EQ(number("SELECT COUNT(*) FROM cart_items"), 0);
  EXPECT_EQ(stock("cafe"), 10);
}

TEST_F(CartRoutinesTest, DeletingALineOrACartGivesTheUnitsBack) {
  line("l1", 2);
  line("l2", 1, "te");
  std::vector<Operation> ops = apply(OperationType::delete_, "cartItem", "l1", std::nullopt);
  EXPECT_EQ(stock("cafe"), 10);
  EXPECT_EQ(milk(), 100);
  // Besides the deleted line, the product and the ingredient are reported, since their stock
  // changed with it.
  EXPECT_TRUE(names(ops, "cartItem", "l1", OperationType::delete_));
  EXPECT_TRUE(names(ops, "product", "cafe", OperationType::update));
  EXPECT_TRUE(names(ops, "ingredient", "leche", OperationType::update));

  line("l3", 3);
  exec("INSERT INTO pre_sales (id, cart_instance_id, status) VALUES ('p1', 'c1', 'active')");
  ops = apply(OperationType::delete_, "cartInstance", "c1", std::nullopt);
  // Deleting the cart must first return what its lines hold: 3 coffees from l3 with 30 milk, and 1
  // tea from l2. Once the lines are gone, nothing tells how much to give back.
  EXPECT_EQ(stock("cafe"), 10);
  EXPECT_EQ(stock("te"), 4);
  EXPECT_EQ(milk(), 100);
  EXPECT_EQ(number("SELECT COUNT(*) FROM cart_instances"), 0);
  EXPECT_EQ(number("SELECT COUNT(*) FROM pre_sales"), 0);
  EXPECT_TRUE(names(ops, "cartInstance", "c1", OperationType::delete_));
  EXPECT_TRUE(names(ops, "cartItem", "l3", OperationType::delete_));
  EXPECT_TRUE(names(ops, "preSale", "p1", OperationType::delete_));
  // Tea is reported through the line that held it, although the operation named only the cart.
  EXPECT_TRUE(names(ops, "product", "te", OperationType::update));
}

TEST_F(CartRoutinesTest, ACartIsWrittenFromTheKeysItGives) {
  // A new cart needs its user and name.
  apply(OperationType::create, "cartInstance", "c2", Json{{"id", "c2"}, {"userId", "ana"}, {"createPreSale", true}});
  // The name is missing, so no cart is written and the requested pre-sale is not made either. This
  // is silent, not an error.
  EXPECT_EQ(number("SELECT COUNT(*) FROM cart_instances WHERE id = 'c2'"), 0);
  EXPECT_EQ(number("SELECT COUNT(*) FROM pre_sales"), 0);

  apply(OperationType::update, "cartInstance", "c1",
        Json{{"id", "c1"}, {"discountValue", 3}, {"isActive", true}, {"createPreSale", "true"}});
  // For an existing cart a missing key keeps its column. The text "true" does not count as the
  // boolean, so no pre-sale is created.
  EXPECT_EQ(text("SELECT name FROM cart_instances WHERE id = 'c1'"), "Mesa 1");
  EXPECT_EQ(number("SELECT discount_value FROM cart_instances WHERE id = 'c1'"), 3);
  EXPECT_EQ(number("SELECT is_active FROM cart_instances WHERE id = 'c1'"), 1);
  EXPECT_EQ(number("SELECT COUNT(*) FROM pre_sales"), 0);

  // Sends the same create twice, as a repeated request would, and expects the cart to be reported
  // both times.
  for (int i = 0; i < 2; ++i) {
    const auto ops = apply(OperationType::create, "cartInstance", "c3",
                           Json{{"id", "c3"}, {"userId", "ana"}, {"name", "Barra"}, {"createPreSale", true}});
    EXPECT_TRUE(names(ops, "cartInstance", "c3", OperationType::update));
  }
  // The second run must find the active pre-sale of the first and not add another.
  EXPECT_EQ(number("SELECT COUNT(*) FROM pre_sales WHERE cart_instance_id = 'c3' AND status = 'active'"), 1);
  EXPECT_EQ(number("SELECT is_active FROM cart_instances WHERE id = 'c3'"), 0);
  // A null name is an error, whereas a missing one just keeps the stored value.
  EXPECT_ANY_THROW(apply(OperationType::update, "cartInstance", "c1", Json{{"id", "c1"}, {"name", nullptr}}));
}

TEST_F(CartRoutinesTest, APreSaleIsCreatedPaidOrCancelledOnly) {
  line("l1", 2);
  // A new pre-sale takes the status it is given, here paid without any sale.
  apply(OperationType::create, "preSale", "p1", Json{{"id", "p1"}, {"cartInstanceId", "c1"}, {"status", "paid"}});
  EXPECT_EQ(text("SELECT status FROM pre_sales WHERE id = 'p1'"), "paid");
  apply(OperationType::update, "preSale", "p1", Json{{"id", "p1"}, {"status", "active"}});
  // Going back to active is ignored without an error, while the cancel below is accepted even for
  // a paid one.
  EXPECT_EQ(text("SELECT status FROM pre_sales WHERE id = 'p1'"), "paid");
  apply(OperationType::update, "preSale", "p1", Json{{"id", "p1"}, {"status", "cancelled"}});
  EXPECT_EQ(text("SELECT status FROM pre_sales WHERE id = 'p1'"), "cancelled");

  // Paid whatever the status; the cart's lines go with the sale's units.
  exec("INSERT INTO sales (id, total, amount_paid, \"change\", working_turn_id) VALUES ('s1', 5, 5, 0, 't1')");
  apply(OperationType::update, "preSale", "p1", Json{{"id", "p1"}, {"saleId", "s1"}, {"cartInstanceId", "c1"}});
  // The operation gave no status: naming a sale is enough to make the pre-sale paid, even after it
  // was cancelled.
  EXPECT_EQ(text("SELECT status FROM pre_sales WHERE id = 'p1'"), "paid");
  EXPECT_EQ(text("SELECT sale_id FROM pre_sales WHERE id = 'p1'"), "s1");
  EXPECT_EQ(number("SELECT COUNT(*) FROM cart_items"), 0);
  // The 2 coffees of the removed line are not returned, so 10 - 2 = 8 remain. Returning them here
  // would undo the stock taken for the sale.
  EXPECT_EQ(stock("cafe"), 8);

  // Status names are matched with their case, so a capital letter makes it unknown.
  EXPECT_ANY_THROW(apply(OperationType::create, "preSale", "p2", Json{{"id", "p2"}, {"status", "Active"}}));
  apply(OperationType::delete_, "preSale", "p1", std::nullopt);
  EXPECT_EQ(number("SELECT COUNT(*) FROM pre_sales"), 0);
}

// Adds an area and an active pre-sale on cart c1, which a kitchen order needs besides the turn
// already seeded.
class OrderRoutinesTest : public CartRoutinesTest {
 protected:
  void SetUp() override {
    // The test framework calls only the most derived SetUp, so the base rows have to be requested
    // here, before the pre-sale that refers to c1.
    CartRoutinesTest::SetUp();
    exec("INSERT INTO areas (id, name) VALUES ('cocina', 'Cocina')");
    exec("INSERT INTO pre_sales (id, cart_instance_id, status) VALUES ('p1', 'c1', 'active')");
  }
  // Builds a complete order; keys in extra are added or replace the default of the same name.
  std::vector<Operation> order(const std::string& id, Json extra = Json::object()) {
    Json data{{"id", id}, {"preSaleId", "p1"}, {"areaId", "cocina"}, {"workingTurnId", "t1"}};
    data.update(extra);
    return apply(OperationType::create, "comanda", id, data);
  }
  std::string status(const std::string& id) { return text("SELECT status FROM comandas WHERE id = '" + id + "'"); }
};

TEST_F(OrderRoutinesTest, AKitchenOrderIsCreatedOnceThenTakesOnlyItsTransitions) {
  apply(OperationType::create, "comanda", "k0", Json{{"id", "k0"}, {"areaId", "cocina"}, {"workingTurnId", "t1"}});
  // Without a pre-sale id the create is passed over in silence.
  EXPECT_EQ(number("SELECT COUNT(*) FROM comandas"), 0);

  order("k1", {{"turnNumber", 4}});
  const auto ops = order("k2", {{"turnNumber", 4}});
  EXPECT_EQ(number("SELECT turn_number FROM comandas WHERE id = 'k1'"), 4);
  // Both orders ask for number 4. The first keeps it and the second is moved on to 5.
  EXPECT_EQ(number("SELECT turn_number FROM comandas WHERE id = 'k2'"), 5);
  // The priority was not given, so this is the default.
  EXPECT_EQ(number("SELECT priority FROM comandas WHERE id = 'k2'"), 1);
  EXPECT_TRUE(names(ops, "preSale", "p1", OperationType::update));
  EXPECT_TRUE(names(ops, "cartInstance", "c1", OperationType::update));

  apply(OperationType::update, "comanda", "k1", Json{{"id", "k1"}, {"status", "cancelado"}});
  apply(OperationType::update, "comanda", "k1", Json{{"id", "k1"}, {"status", "listo"}, {"areaId", "otra"}});
  // The cancel without a reason comes first and does not keep the order from reaching "listo".
  EXPECT_EQ(status("k1"), "listo");
  apply(OperationType::update, "comanda", "k1",
        Json{{"id", "k1"}, {"status", "cancelado"}, {"cancellationReason", "sin gas"}});
  // With a reason the cancel is taken, even from "listo".
  EXPECT_EQ(status("k1"), "cancelado");
  EXPECT_EQ(text("SELECT cancellation_reason FROM comandas WHERE id = 'k1'"), "sin gas");
  apply(OperationType::update, "comanda", "k1", Json{{"id", "k1"}, {"priority", 3}});
  // A cancelled order still accepts a new priority, and its status stays as it was.
  EXPECT_EQ(number("SELECT priority FROM comandas WHERE id = 'k1'"), 3);
  EXPECT_EQ(status("k1"), "cancelado");

  EXPECT_ANY_THROW(apply(OperationType::update, "comanda", "k1", Json{{"id", "k1"}, {"status", "done"}}));
  // The priority must be a JSON integer; 2.0 is a floating number and is rejected although its
  // value is whole.
  EXPECT_ANY_THROW(apply(OperationType::update, "comanda", "k1", Json{{"id", "k1"}, {"priority", 2.0}}));

  apply(OperationType::delete_, "comanda", "k2", std::nullopt);
  EXPECT_EQ(number("SELECT COUNT(*) FROM comandas"), 1);
}

// The order and the product together identify the line, so a second write with another id reaches
// the row of the first.
TEST_F(OrderRoutinesTest, AKitchenOrderLineIsMatchedByOrderAndProduct) {
  order("k1");
  apply(OperationType::create, "comandaItem", "",
        Json{{"id", "i1"}, {"comandaId", "k1"}, {"productId", "cafe"}, {"quantity", 2}, {"notes", "doble"}});
  apply(OperationType::update, "comandaItem", "", Json{{"id", "other"}, {"comandaId", "k1"}, {"productId", "cafe"}});
  // The id "other" was not used for a new row; line i1 was rewritten.
  EXPECT_EQ(number("SELECT COUNT(*) FROM comanda_items"), 1);
  EXPECT_EQ(number("SELECT quantity FROM comanda_items WHERE id = 'i1'"), 1);  // the default, also on update
  EXPECT_EQ(text("SELECT notes FROM comanda_items WHERE id = 'i1'"), "doble");
  EXPECT_ANY_THROW(apply(OperationType::create, "comandaItem", "", Json{{"comandaId", "k1"}}));
  apply(OperationType::delete_, "comandaItem", "i1", std::nullopt);
  EXPECT_EQ(number("SELECT COUNT(*) FROM comanda_items"), 0);
}

TEST_F(OrderRoutinesTest, AWorkingTurnTakesOnlyTheColumnsItGives) {
  // Fills several columns beforehand, so that the checks can tell a kept value from one that was
  // never set.
  exec("UPDATE working_turns SET tax_amount = 7, notes = 'n', end_time = 5, declared_cash = 1 WHERE id = 't1'");
  apply(OperationType::update, "workingTurn", "t1", Json{{"id", "t1"}, {"declaredCash", 40.5}, {"taxAmount", 99}});
  EXPECT_EQ(number("SELECT declared_cash FROM working_turns WHERE id = 't1'"), 40.5);
  // The tax amount was in the data and still stays at 7: this write does not take that column,
  // even when it is given.
  EXPECT_EQ(number("SELECT tax_amount FROM working_turns WHERE id = 't1'"), 7);
  EXPECT_EQ(text("SELECT notes FROM working_turns WHERE id = 't1'"), "n");
  apply(OperationType::update, "workingTurn", "t1", Json{{"id", "t1"}, {"declaredCash", nullptr}, {"endTime", nullptr}});
  // The -1 is how number() shows NULL. An explicit null clears these two columns, whereas a
  // missing key keeps them.
  EXPECT_EQ(number("SELECT declared_cash FROM working_turns WHERE id = 't1'"), -1);
  EXPECT_EQ(number("SELECT end_time FROM working_turns WHERE id = 't1'"), -1);
  // The start time cannot be cleared, and an unreadable end time is an error instead of falling
  // back to a default.
  EXPECT_ANY_THROW(apply(OperationType::update, "workingTurn", "t1", Json{{"id", "t1"}, {"startTime", nullptr}}));
  EXPECT_ANY_THROW(apply(OperationType::update, "workingTurn", "t1", Json{{"id", "t1"}, {"endTime", "luego"}}));

  // A new turn needs its opener, start and cash; "userId" stands for the opener.
  EXPECT_ANY_THROW(apply(OperationType::create, "workingTurn", "t2", Json{{"id", "t2"}, {"userId", "ana"}}));
  apply(OperationType::create, "workingTurn", "t2",
        Json{{"id", "t2"}, {"userId", "ana"}, {"startTime", "2024-05-01T08:00:00.000"}, {"initialCash", 20}});
  EXPECT_EQ(text("SELECT opened_by_user_id FROM working_turns WHERE id = 't2'"), "ana");
  // Sales were not given for the new turn and start at 0.
  EXPECT_EQ(number("SELECT accumulated_sales FROM working_turns WHERE id = 't2'"), 0);

  order("k1");
  apply(OperationType::delete_, "workingTurn", "t1", std::nullopt);
  EXPECT_EQ(number("SELECT COUNT(*) FROM working_turns"), 1);
  // The order k1 belonged to turn t1 and goes with it; the one turn left is t2.
  EXPECT_EQ(number("SELECT COUNT(*) FROM comandas"), 0);
}

// The actor decides the rules: with a principal an entry can be added but not changed or removed,
// and without one the server's own job may do more.
TEST_F(CartRoutinesTest, TheAuditLogIsAppendOnlyForClientsUnderTheirOwnName) {
  const ActorPrincipal ana{.userId = "ana", .userName = "Ana", .role = UserRole::cashier, .connectionId = "c"};
  apply(OperationType::update, "auditLog", "a1",
        Json{{"action", "delete"}, {"entityType", "sale"}, {"userId", "admin"}, {"userName", "Jefa"},
             {"userRole", "admin"}, {"createdAt", "ayer"}},
        ana);
  // The operation was an update for an id that did not exist, and it still adds the entry.
  EXPECT_EQ(text("SELECT action FROM audit_logs WHERE id = 'a1'"), "delete");
  // The user, name and role claimed in the data are replaced by those of the principal.
  EXPECT_EQ(text("SELECT user_id FROM audit_logs WHERE id = 'a1'"), "ana");
  EXPECT_EQ(text("SELECT user_name FROM audit_logs WHERE id = 'a1'"), "Ana");
  EXPECT_EQ(text("SELECT user_role FROM audit_logs WHERE id = 'a1'"), "cashier");
  EXPECT_GT(number("SELECT created_at FROM audit_logs WHERE id = 'a1'"), 0);  // unreadable: now

  // The id is taken, so a second write is refused even for the user who made the entry.
  EXPECT_THROW(apply(OperationType::create, "auditLog", "a1", Json{{"id", "a1"}, {"details", "x"}}, ana), Refusal);
  EXPECT_THROW(apply(OperationType::delete_, "auditLog", "a1", std::nullopt, ana), Refusal);
  // Neither refused call left a trace: the entry is still there, without the details from the
  // second write.
  EXPECT_EQ(text("SELECT details FROM audit_logs WHERE id = 'a1'"), "<none>");
  // An unknown action and a role that is not text are errors for the server's own jobs too.
  EXPECT_ANY_THROW(apply(OperationType::create, "auditLog", "a2", Json{{"action", "erase"}}));
  EXPECT_ANY_THROW(apply(OperationType::create, "auditLog", "a2", Json{{"userRole", 1}}));

  // The server's own jobs keep the entry's identity and may remove it.
  apply(OperationType::create, "auditLog", "a3", Json{{"id", "a3"}, {"userName", "Sistema"}});
  EXPECT_EQ(text("SELECT user_name FROM audit_logs WHERE id = 'a3'"), "Sistema");
  EXPECT_EQ(text("SELECT entity_type FROM audit_logs WHERE id = 'a3'"), "");
  apply(OperationType::delete_, "auditLog", "a3", std::nullopt);
  // The entry left is a1, which the client could not delete; a3 was removed by the server's job.
  EXPECT_EQ(number("SELECT COUNT(*) FROM audit_logs"), 1);
}

}  // namespace
}  // namespace tarvex
