// SPDX-License-Identifier: MIT
// Single change events applied to a client's replica, one entity type at a
// time: create, update and delete, and the dispatch of the type names.
#include <gtest/gtest.h>

#include <string>

#include "network/server/support/point_of_sale_shop.h"
#include "replica_fixture.h"
#include "support/failure_of.h"

namespace tarvex::testing {
namespace {

using enum OperationType;

// Sends single changes through apply() to the replica engine and checks the rows they leave for
// sales, returns, carts, pre-sales, kitchen orders and users. The constructor stores u1 first and
// then the shop rows built for that user. Steps inside a test build on each other, so a later
// expectation often depends on rows that an earlier change created, altered or removed. Starting
// states that no change should produce are written with exec(), directly to the database, so that
// only the change under test passes through the engine.
class ReplicaChangesTest : public ReplicaTest {
 protected:
  ReplicaChangesTest() {
    exec("INSERT INTO users (id, name, password, role) VALUES ('u1', 'Ana', '', 'admin')");
    for (const std::string& sql : pointOfSaleShopSql("u1")) exec(sql);
  }
  std::string text(const std::string& sql) { return std::get<std::string>(cell(sql)); }
  std::int64_t integer(const std::string& sql) { return std::get<std::int64_t>(cell(sql)); }
  double real(const std::string& sql) { return std::get<double>(cell(sql)); }
};

TEST_F(ReplicaChangesTest, TypeNamesAreDispatchedAndUnknownOnesSkipped) {
  apply(create, "cart", "c2", Json{{"id", "c2"}, {"userId", "u1"}, {"name", "Mesa 2"}});
  EXPECT_EQ(count("cart_instances", "id = 'c2'"), 1);
  // The same type name "cart" reaches two tables: data with a cartInstanceId and a productId
  // becomes a cart line, while the data above became a cart instance.
  apply(create, "cart", "x", Json{{"id", "ci2"}, {"cartInstanceId", "c2"}, {"productId", "p1"}, {"quantity", 1}});
  EXPECT_EQ(count("cart_items", "cart_instance_id = 'c2'"), 1);
  apply(create, "CART", "c3", Json{{"id", "c3"}, {"userId", "u1"}, {"name", "Mesa 3"}});  // no member
  apply(create, "payroll", "x", Json{{"id", "x"}});
  EXPECT_EQ(count("cart_instances", "id = 'c3'"), 0);
  // Unlike "CART", the spelling "SALE" is known, as is "Return" below, so letter case alone does
  // not decide whether a name is skipped.
  apply(create, "SALE", "s1", Json{{"id", "s1"}, {"workingTurnId", "t1"}, {"total", 3}});
  EXPECT_EQ(count("sales"), 1);
  apply(create, "sale", "s2");  // a create without data does nothing
  EXPECT_EQ(count("sales"), 1);
  exec("INSERT INTO sale_returns (id, sale_id, reason, user_id, total) VALUES ('r1', 's1', 'other', 'u1', 0)");
  apply(delete_, "Return", "r1");  // a delete without data deletes by its id
  EXPECT_EQ(count("sale_returns"), 0);
}

TEST_F(ReplicaChangesTest, ASaleIsCreatedUpdatedWithTheGivenColumnsAndDeletedWithItsStockBack) {
  // returnedTotal, createdAt and taxBreakdown are given here so that the later update, which omits
  // them, can show that they are kept.
  apply(create, "sale", "s1",
        Json{{"id", "s1"}, {"workingTurnId", "t1"}, {"total", 5}, {"paymentMethod", "cash"}, {"returnedTotal", 1.5},
             {"createdAt", "2026-01-01T09:00:00.000"}, {"taxBreakdown", {{"items", Json::array()}}}});
  // The quantity 2.9 is cut to 2, not rounded to 3. Those 2 units are what the sale's delete gives
  // back at the end.
  apply(create, "saleItem", "si1",
        Json{{"id", "si1"}, {"saleId", "s1"}, {"productId", "p1"}, {"quantity", 2.9}, {"price", 2.5}, {"total", 5}});
  const auto createdAt = integer("SELECT created_at FROM sales");
  EXPECT_EQ(integer("SELECT quantity FROM sale_items"), 2);

  // Omitted columns do not all behave alike: payment_method is overwritten with an empty text,
  // while created_at, returned_total and tax_breakdown keep their values.
  apply(update, "sale", "s1", Json{{"id", "s1"}, {"workingTurnId", "t1"}, {"total", 4}});
  EXPECT_EQ(real("SELECT total FROM sales"), 4.0);
  EXPECT_EQ(text("SELECT payment_method FROM sales"), "");
  EXPECT_EQ(integer("SELECT created_at FROM sales"), createdAt);
  EXPECT_EQ(real("SELECT returned_total FROM sales"), 1.5);
  EXPECT_EQ(text("SELECT tax_breakdown FROM sales"), R"({"items":[]})");
  // An explicit null clears the tax breakdown, whereas leaving the key out keeps it.
  apply(update, "sale", "s1", Json{{"id", "s1"}, {"workingTurnId", "t1"}, {"taxBreakdown", nullptr}});
  EXPECT_EQ(cell("SELECT tax_breakdown FROM sales"), sqlite::SqlValue(nullptr));
  // An update needs workingTurnId too, although the stored sale already has one.
  EXPECT_EQ(failureOf([&] { apply(update, "sale", "s1", Json{{"id", "s1"}, {"total", 1}}); }),
            "\"workingTurnId\" is required");

  // A line of a product deleted on the server keeps no product.
  apply(create, "saleItem", "si2", Json{{"id", "si2"}, {"saleId", "s1"}, {"quantity", 1}});
  EXPECT_EQ(cell("SELECT product_id FROM sale_items WHERE id = 'si2'"), sqlite::SqlValue(nullptr));
  apply(delete_, "saleItem", "si2");

  // Deleting the sale gives the units back, even to a stock below zero.
  exec("UPDATE products SET stock = -3 WHERE id = 'p1'");
  // The remaining line si1 holds 2 units, so the stock goes from -3 to -1.
  apply(delete_, "sale", "s1");
  EXPECT_EQ(count("sales"), 0);
  EXPECT_EQ(real("SELECT stock FROM products WHERE id = 'p1'"), -1.0);
}

TEST_F(ReplicaChangesTest, ReturnsAreStoredAsGivenAndTheirDeleteUndoesThem) {
  // These rows describe a sale with one of its two units already returned. They are written
  // directly because creating the return below changes no counters, and its delete needs something
  // to undo.
  exec("INSERT INTO sales (id, total, payment_method, amount_paid, change, working_turn_id) VALUES "
       "('s1', 5, 'cash', 5, 0, 't1')");
  exec("INSERT INTO sale_items (id, sale_id, product_id, quantity, price, total, returned_quantity) VALUES "
       "('si1', 's1', 'p1', 2, 2.5, 5, 1)");
  exec("UPDATE sales SET returned_total = 2.5");
  // The blanks around the reason are trimmed before it is matched, so " damaged " is stored as
  // "damaged".
  apply(create, "saleReturn", "r1",
        Json{{"id", "r1"}, {"saleId", "s1"}, {"userId", "u1"}, {"reason", " damaged "}, {"total", 2.5}});
  apply(create, "saleReturnItem", "ri1", Json{{"id", "ri1"}, {"returnId", "r1"}, {"saleItemId", "si1"}, {"quantity", 1}});
  EXPECT_EQ(text("SELECT reason FROM sale_returns"), "damaged");
  EXPECT_EQ(real("SELECT stock FROM products WHERE id = 'p1'"), 10.0);  // rows move no stock
  // An unknown reason does not fail; it is stored as "other".
  apply(update, "saleReturn", "r1", Json{{"id", "r1"}, {"saleId", "s1"}, {"userId", "u1"}, {"reason", "nonsense"}});
  EXPECT_EQ(text("SELECT reason FROM sale_returns"), "other");

  // The return r1 blocks the delete of its sale, and the refusal leaves the sale's line in place.
  EXPECT_EQ(failureOf([&] { apply(delete_, "sale", "s1"); }), "No se puede eliminar una venta con devoluciones asociadas");
  EXPECT_EQ(count("sale_items"), 1);

  // The return's one unit is taken back on both sides: returned_quantity goes from 1 to 0 and the
  // stock from 10 to 9, since the returned unit leaves the shelf again.
  apply(delete_, "saleReturn", "r1");
  EXPECT_EQ(count("sale_returns"), 0);
  EXPECT_EQ(count("sale_return_items"), 0);
  EXPECT_EQ(integer("SELECT returned_quantity FROM sale_items"), 0);
  EXPECT_EQ(real("SELECT stock FROM products WHERE id = 'p1'"), 9.0);
}

TEST_F(ReplicaChangesTest, CartInstancesArePartialUpsertsThatMayOpenAPreSale) {
  // A new cart instance needs a userId; without one the change is dropped and no failure is
  // raised.
  apply(create, "cartInstance", "c2", Json{{"id", "c2"}, {"name", "Sin usuario"}});
  EXPECT_EQ(count("cart_instances", "id = 'c2'"), 0);
  // Only the JSON boolean true opens a pre-sale; the text "true" creates the cart but no pre-sale.
  apply(create, "cartInstance", "c2",
        Json{{"id", "c2"}, {"userId", "u1"}, {"name", "Mesa 2"}, {"createPreSale", "true"}});
  EXPECT_EQ(count("pre_sales", "cart_instance_id = 'c2'"), 0);
  // The cart exists now, so userId may be left out, and the name stays because the data does not
  // give it.
  apply(update, "cartInstance", "c2", Json{{"id", "c2"}, {"discountValue", 2}, {"createPreSale", true}});
  EXPECT_EQ(real("SELECT discount_value FROM cart_instances WHERE id = 'c2'"), 2.0);
  EXPECT_EQ(text("SELECT name FROM cart_instances WHERE id = 'c2'"), "Mesa 2");
  EXPECT_EQ(count("pre_sales", "cart_instance_id = 'c2' AND status = 'active'"), 1);
  apply(update, "cartInstance", "c1", Json{{"id", "c1"}, {"createPreSale", true}});  // ps1 is active
  EXPECT_EQ(count("pre_sales", "cart_instance_id = 'c1'"), 1);

  // The cart takes its lines and its pre-sale ps1 with it.
  apply(delete_, "cartInstance", "c1");
  EXPECT_EQ(count("cart_instances", "id = 'c1'"), 0);
  EXPECT_EQ(count("cart_items", "cart_instance_id = 'c1'"), 0);
  EXPECT_EQ(count("pre_sales", "id = 'ps1'"), 0);
}

TEST_F(ReplicaChangesTest, CartLinesFollowTheServersIds) {
  // Builds the data for product p1 in cart c1; keys in extra win over the base ones. The entity id
  // "e" in the calls below names no stored line, so the data alone decides which line is meant.
  const auto line = [](Json extra) {
    Json data = {{"cartInstanceId", "c1"}, {"productId", "p1"}};
    data.update(extra);
    return data;
  };
  // Without "id" and "cartItemId" the stored line of the product keeps its id.
  apply(update, "cartItem", "e", line({{"quantity", 3}}));
  EXPECT_EQ(integer("SELECT quantity FROM cart_items WHERE id = 'ci1'"), 3);
  // With "id" X the stored line is replaced by X.
  apply(update, "cartItem", "e", line({{"quantity", 4}, {"id", "X"}}));
  EXPECT_EQ(pairsOf("SELECT id, quantity FROM cart_items"), "X:4");
  // A "cartItemId" that is not stored inserts that line.
  apply(update, "cartItem", "e", line({{"quantity", 1}, {"cartItemId", "B"}, {"sendStrategy", "immediate"}}));
  EXPECT_EQ(text("SELECT send_strategy FROM cart_items WHERE id = 'B'"), "immediate");
  // "later" is no known strategy, so it replaces "immediate" with "notSent"; joined with the
  // quantity 5 this reads "notSent5".
  apply(update, "cartItem", "e", line({{"quantity", 5}, {"cartItemId", "B"}, {"sendStrategy", "later"}}));
  EXPECT_EQ(text("SELECT send_strategy || quantity FROM cart_items WHERE id = 'B'"), "notSent5");
  // Quantity 0 deletes the line; for a line that is not there nothing happens.
  apply(update, "cartItem", "e", line({{"quantity", 0}, {"cartItemId", "B"}}));
  apply(update, "cartItem", "e", line({{"quantity", 0}, {"cartItemId", "nope"}}));
  EXPECT_EQ(pairsOf("SELECT id, quantity FROM cart_items"), "X:4");
  // Deletes: "<cart>_<product>" names the product's lines, "_x" is a plain id.
  exec("INSERT INTO cart_items (id, cart_instance_id, product_id, quantity) VALUES ('_x', 'c1', 'p2', 1)");
  // The cart part before the underscore would be empty, so the text is taken as a line's own id.
  apply(delete_, "cartItem", "_x");
  EXPECT_EQ(count("cart_items", "id = '_x'"), 0);
  // The remaining line has the id X, yet it goes because it holds product p1 in cart c1.
  apply(delete_, "cartItem", "c1_p1");
  EXPECT_EQ(count("cart_items"), 0);
}

TEST_F(ReplicaChangesTest, PreSalesArePaidCancelledOrLeftAsTheyAre) {
  apply(update, "preSale", "ps1", Json{{"id", "ps1"}, {"status", "active"}});
  EXPECT_EQ(text("SELECT status FROM pre_sales WHERE id = 'ps1'"), "active");
  exec("INSERT INTO sales (id, total, payment_method, amount_paid, change, working_turn_id) VALUES "
       "('s1', 5, 'cash', 5, 0, 't1')");
  // No status is given: the saleId alone marks the pre-sale as paid, links it to s1 and empties
  // the cart's lines. The joined text is "paid" plus "s1".
  apply(update, "preSale", "ps1", Json{{"id", "ps1"}, {"saleId", "s1"}, {"cartInstanceId", "c1"}});
  EXPECT_EQ(text("SELECT status || sale_id FROM pre_sales WHERE id = 'ps1'"), "paids1");
  EXPECT_EQ(count("cart_items", "cart_instance_id = 'c1'"), 0);
  apply(update, "preSale", "ps1", Json{{"id", "ps1"}, {"status", "cancelled"}});  // unforced would refuse
  EXPECT_EQ(text("SELECT status FROM pre_sales WHERE id = 'ps1'"), "cancelled");
  // An unknown status on a new pre-sale falls back to "active".
  apply(create, "preSale", "ps2", Json{{"id", "ps2"}, {"cartInstanceId", "c1"}, {"status", "bogus"}});
  EXPECT_EQ(text("SELECT status FROM pre_sales WHERE id = 'ps2'"), "active");
  apply(delete_, "preSale", "ps2");
  EXPECT_EQ(count("pre_sales", "id = 'ps2'"), 0);
}

TEST_F(ReplicaChangesTest, KitchenOrdersTakeFullOrPartialRowsAndItemsMatchTheirLine) {
  // "Listo" with a capital is not a known status, so the new row starts as "pendiente"; priority
  // 2.7 is cut to 2. Joined with turn number 4, this gives "pendiente42".
  const Json full = {{"id", "k1"}, {"areaId", "cocina"}, {"preSaleId", "ps1"}, {"workingTurnId", "t1"},
                     {"status", "Listo"}, {"turnNumber", 4}, {"priority", 2.7}};
  apply(create, "comanda", "k1", full);
  EXPECT_EQ(text("SELECT status || turn_number || priority FROM comandas"), "pendiente42");
  // Moving the clock makes the update's time differ from the creation time. The stored updated_at
  // must be the replica clock's time, not the updatedAt in the data.
  clock->advance(std::chrono::seconds(60));
  apply(update, "comanda", "k1", Json{{"id", "k1"}, {"status", "listo"}, {"updatedAt", "2026-01-01T10:00:00"}});
  EXPECT_EQ(text("SELECT status || area_id || turn_number FROM comandas"), "listococina4");
  EXPECT_EQ(integer("SELECT updated_at FROM comandas"), DateTime::fromMicroseconds(clock->nowMicroseconds()).secondsSinceEpoch());
  apply(update, "comanda", "k1", Json{{"id", "k1"}, {"status", "Entregado"}});  // not a member: no column
  EXPECT_EQ(text("SELECT status FROM comandas"), "listo");
  // A partial row may leave areaId out, as above, but naming the references with a null areaId is
  // refused.
  EXPECT_EQ(failureOf([&] {
              apply(update, "comanda", "k1", Json{{"id", "k1"}, {"areaId", nullptr}, {"preSaleId", "ps1"},
                                                  {"workingTurnId", "t1"}});
            }),
            "\"areaId\" is required");

  // Builds a line of p1 for order k1, with keys in extra overriding the base ones, such as the
  // product or the quantity.
  const auto item = [](Json extra) {
    Json data = {{"comandaId", "k1"}, {"productId", "p1"}, {"quantity", 1}};
    data.update(extra);
    return data;
  };
  apply(create, "comandaItem", "x", item({{"id", "ki1"}}));
  // No stored line has cart item id C, so the change falls to the line of the same product that
  // has none. That line keeps its id ki1 and does not become "other".
  apply(update, "comandaItem", "x", item({{"id", "other"}, {"quantity", 3}, {"cartItemId", "C"}}));
  EXPECT_EQ(pairsOf("SELECT id, quantity FROM comanda_items"), "ki1:3");  // the line without cart item id
  apply(update, "comandaItem", "x", item({{"quantity", 5}, {"cartItemId", "C"}}));
  EXPECT_EQ(pairsOf("SELECT id, quantity FROM comanda_items"), "ki1:5");
  // A different product matches no stored line, so a second one is added.
  apply(create, "comandaItem", "x", item({{"id", "ki2"}, {"productId", "p2"}}));
  EXPECT_EQ(count("comanda_items"), 2);
  apply(delete_, "comandaItem", "ki2");
  // ki2 is already gone, so the empty item table shows that ki1 left together with its order.
  apply(delete_, "comanda", "k1");
  EXPECT_EQ(count("comandas"), 0);
  EXPECT_EQ(count("comanda_items"), 0);
}

TEST_F(ReplicaChangesTest, UsersCarryNoPasswordHashAndKeepTheirModulesUnlessGiven) {
  // The joined text "cashier" proves two things: the password column is empty despite the given
  // hash, and the unknown role "chef" became "cashier". Of the modules, the repeated "pos" is
  // stored once, and "nada" and 3 are skipped.
  apply(create, "user", "u2",
        Json{{"id", "u2"}, {"name", "Beto"}, {"role", "chef"}, {"password", "pbkdf2$x"},
             {"modules", {"pos", "pos", "nada", 3, "comandas"}}});
  EXPECT_EQ(text("SELECT password || role FROM users WHERE id = 'u2'"), "cashier");
  EXPECT_EQ(pairsOf("SELECT module, user_id FROM permissions ORDER BY module"), "comandas:u2,pos:u2");
  apply(update, "user", "u2", Json{{"id", "u2"}, {"name", "Beto B"}, {"role", "waiter"}});
  EXPECT_EQ(count("permissions", "user_id = 'u2'"), 2);
  // A null modules key removes the user's permissions, while the update before it, without the
  // key, kept both.
  apply(update, "user", "u2", Json{{"id", "u2"}, {"name", "Beto B"}, {"modules", nullptr}});
  EXPECT_EQ(count("permissions", "user_id = 'u2'"), 0);
  EXPECT_EQ(failureOf([&] { apply(update, "user", "u2", Json{{"id", "u2"}}); }), "\"name\" is required");

  apply(create, "userArea", "x", Json{{"id", "ua1"}, {"userId", "u2"}, {"areaId", "cocina"}});
  // The repeated "barra" gives one row, and cocina, stored by the change before, is not doubled.
  apply(update, "userArea", "x", Json{{"userId", "u2"}, {"areaIds", {"barra", "cocina", "barra"}}});
  EXPECT_EQ(pairsOf("SELECT area_id, user_id FROM user_areas ORDER BY area_id"), "barra:u2,cocina:u2");
  // The id names the pair as user, colon, area, not the row's own id.
  apply(delete_, "userArea", "u2:barra");
  EXPECT_EQ(pairsOf("SELECT area_id, user_id FROM user_areas"), "cocina:u2");
  // Data with neither areaId nor areaIds leaves the user with no areas.
  apply(update, "userArea", "x", Json{{"userId", "u2"}});
  EXPECT_EQ(count("user_areas"), 0);

  // The change above emptied the table, so a row is put back for the user's delete to remove.
  exec("INSERT INTO user_areas (id, user_id, area_id) VALUES ('ua9', 'u2', 'barra')");
  apply(delete_, "user", "u2");
  EXPECT_EQ(count("users", "id = 'u2'"), 0);
  EXPECT_EQ(count("user_areas"), 0);
}

}  // namespace
}  // namespace tarvex::testing
