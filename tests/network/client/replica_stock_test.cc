// SPDX-License-Identifier: MIT
// Stock movements, waste records and purchases applied to a client's
// replica: rows move no stock, deletes undo their stock in one piece.
#include <gtest/gtest.h>

#include <string>

#include "network/server/support/point_of_sale_shop.h"
#include "replica_fixture.h"
#include "support/failure_of.h"

namespace tarvex::testing {
namespace {

using enum OperationType;

// Each test begins with user u1 and the shared shop, in which product p1 has a stock of 10 and
// ingredient i1 a stock of 20.
class ReplicaStockTest : public ReplicaTest {
 protected:
  ReplicaStockTest() {
    exec("INSERT INTO users (id, name, password, role) VALUES ('u1', 'Ana', '', 'admin')");
    for (const std::string& sql : pointOfSaleShopSql("u1")) exec(sql);
  }
  // std::get throws if the cell holds anything but a double, so a missing product or a NULL stock
  // fails the test instead of reading as zero.
  double stockOf(const std::string& table, const std::string& id) {
    return std::get<double>(cell("SELECT stock FROM " + table + " WHERE id = '" + id + "'"));
  }
  std::string text(const std::string& sql) { return std::get<std::string>(cell(sql)); }
};

TEST_F(ReplicaStockTest, MovementsAreStoredAsGivenAndTheirDeleteIsGuarded) {
  // `extra` is laid over the defaults, so a key given there wins: m4 gets quantity 15 instead of
  // 2.
  const auto movement = [](const char* id, Json extra) {
    Json data = {{"id", id}, {"entityId", "p1"}, {"userId", "u1"}, {"quantity", 2}};
    data.update(extra);
    return data;
  };
  apply(create, "stockMovement", "m1", movement("m1", {{"movementType", "in"}}));
  // An unknown movement type is stored as an adjustment and an empty entity type as product. The
  // other movements leave the entity type out and get product as well.
  apply(create, "stockMovement", "m2", movement("m2", {{"movementType", "sideways"}, {"entityType", ""}}));
  apply(create, "stockMovement", "m3", movement("m3", {{"movementType", "out"}}));
  apply(create, "stockMovement", "m4", movement("m4", {{"movementType", "in"}, {"quantity", 15}}));
  // The text joins two columns: "in" from the wire is stored as "in_", which gives in_product,
  // while "out" is stored unchanged and gives outproduct.
  EXPECT_EQ(pairsOf("SELECT id, movement_type || entity_type FROM stock_movements ORDER BY id"),
            "m1:in_product,m2:adjustmentproduct,m3:outproduct,m4:in_product");
  EXPECT_EQ(stockOf("products", "p1"), 10.0);  // rows move no stock

  // Undoing an outgoing 2 raises the stock from 10 to 12. Undoing the incoming 15 of m4 would
  // leave 12 - 15 = -3, so it is refused, and both the stock and the row stay.
  apply(delete_, "stockMovement", "m3");
  EXPECT_EQ(stockOf("products", "p1"), 12.0);
  EXPECT_EQ(failureOf([&] { apply(delete_, "stockMovement", "m4"); }),
            "No se puede revertir el movimiento: stock resultante sería negativo");
  EXPECT_EQ(stockOf("products", "p1"), 12.0);
  EXPECT_EQ(count("stock_movements", "id = 'm4'"), 1);
  // Deleting an id that is not stored does nothing and does not fail.
  apply(delete_, "stockMovement", "nope");
}

TEST_F(ReplicaStockTest, WasteRecordsMatchTheirMovementByIdNotByALabel) {
  // Not stored: the update creates the record, with no stock change.
  apply(update, "merma", "w1",
        Json{{"id", "w1"}, {"entityId", "p1"}, {"userId", "u1"}, {"quantity", 3}, {"reason", "expired"},
             {"description", "caducado"}, {"createdAt", "2026-01-01T10:00:00.000"}});
  // The new record neither takes its 3 units from the stock nor writes a movement.
  EXPECT_EQ(stockOf("products", "p1"), 10.0);
  EXPECT_EQ(count("stock_movements"), 0);
  // Its ledger row under its id, with a reason in another language than the
  // device's, and a newer movement of the same record and entity.
  exec("INSERT INTO stock_movements (id, entity_type, entity_id, movement_type, quantity, reason, user_id, "
       "created_at) SELECT 'w1', 'product', 'p1', 'out', 3, 'Waste: Expired', 'u1', created_at + 1 FROM mermas");
  // This movement has the record's exact time, entity and quantity, while the true one is set one
  // later, so matching by anything but the id would pick the wrong row.
  exec("INSERT INTO stock_movements (id, entity_type, entity_id, movement_type, quantity, reason, user_id, "
       "created_at) SELECT 'other', 'product', 'p1', 'out', 3, 'Merma: Vencido', 'u1', created_at FROM mermas");

  // A null user and an absent quantity leave the stored u1 and 3 alone. The movement w1 is
  // removed, yet the stock stays at 10.
  apply(update, "merma", "w1", Json{{"id", "w1"}, {"reason", "damaged"}, {"userId", nullptr}});
  EXPECT_EQ(pairsOf("SELECT reason, user_id FROM mermas"), "damaged:u1");
  EXPECT_EQ(std::get<double>(cell("SELECT quantity FROM mermas")), 3.0);
  // Unlike the quantity, a description that is left out is cleared.
  EXPECT_EQ(cell("SELECT description FROM mermas"), sqlite::SqlValue(nullptr));
  EXPECT_EQ(text("SELECT group_concat(id) FROM stock_movements"), "other");
  EXPECT_EQ(stockOf("products", "p1"), 10.0);

  // The update above removed movement w1, so it is put back for the delete to find. Undoing its
  // outgoing 3 takes the stock from 10 to 13.
  exec("INSERT INTO stock_movements (id, entity_type, entity_id, movement_type, quantity, user_id) "
       "VALUES ('w1', 'product', 'p1', 'out', 3, 'u1')");
  apply(delete_, "merma", "w1");
  EXPECT_EQ(stockOf("products", "p1"), 13.0);
  EXPECT_EQ(count("mermas"), 0);
  EXPECT_EQ(text("SELECT group_concat(id) FROM stock_movements"), "other");
}

TEST_F(ReplicaStockTest, APurchaseWhoseLineCannotBeUndoneStaysWhole) {
  apply(create, "purchase", "b1", Json{{"id", "b1"}, {"userId", "u1"}, {"total", 9}});
  // The three lines cover both references set, a product only, and neither.
  apply(create, "purchaseItem", "l1",
        Json{{"id", "l1"}, {"purchaseId", "b1"}, {"ingredientId", "i1"}, {"productId", "p1"}, {"quantity", 4}});
  apply(create, "purchaseItem", "l2", Json{{"id", "l2"}, {"purchaseId", "b1"}, {"productId", "p2"}, {"quantity", 8}});
  apply(create, "purchaseItem", "l3", Json{{"id", "l3"}, {"purchaseId", "b1"}, {"quantity", 1}});
  EXPECT_EQ(stockOf("ingredients", "i1"), 20.0);

  // Line l1 could be undone but l2 could not, as p2 has fewer than 8 in stock. Nothing may be
  // undone then, so i1 keeps its 20 and all three lines stay.
  EXPECT_EQ(failureOf([&] { apply(delete_, "purchase", "b1"); }), "Stock insuficiente para revertir el producto p2");
  EXPECT_EQ(count("purchase_items"), 3);
  EXPECT_EQ(stockOf("ingredients", "i1"), 20.0);

  apply(delete_, "purchaseItem", "l3");
  // Takes 4 from the ingredient, 20 to 16, and leaves product p1 at 10.
  apply(delete_, "purchaseItem", "l1");  // the ingredient when both are set
  EXPECT_EQ(stockOf("ingredients", "i1"), 16.0);
  EXPECT_EQ(stockOf("products", "p1"), 10.0);
  // Exactly enough for the one line left: 8 - 8 = 0 is allowed, since only a negative result is
  // refused.
  exec("UPDATE products SET stock = 8 WHERE id = 'p2'");
  apply(delete_, "purchase", "b1");
  EXPECT_EQ(count("purchases"), 0);
  EXPECT_EQ(stockOf("products", "p2"), 0.0);
}

TEST_F(ReplicaStockTest, SuppliersAndCustomersAreRowsWithTheirDefaults) {
  apply(create, "supplier", "s1", Json{{"id", "s1"}, {"name", "Molinos"}, {"phone", "555"}});
  // An update for a customer that is not stored creates it, and the discount it lacks becomes 0.
  apply(update, "customer", "c9", Json{{"id", "c9"}, {"name", "Luis"}});
  EXPECT_EQ(pairsOf("SELECT name, phone FROM suppliers"), "Molinos:555");
  EXPECT_EQ(std::get<double>(cell("SELECT default_discount_value FROM customers")), 0.0);
  EXPECT_EQ(failureOf([&] { apply(create, "supplier", "s2", Json{{"id", "s2"}}); }), "\"name\" is required");
  apply(delete_, "customer", "c9");
  EXPECT_EQ(count("customers"), 0);
}

}  // namespace
}  // namespace tarvex::testing
