// SPDX-License-Identifier: MIT
#include "presentation/working_turns_history/turn_details_providers.h"

#include <gtest/gtest.h>

#include "data/session/database_session.h"
#include "support/database_rows.h"
#include "../comandas/comandas_fixture.h"

namespace tarvex {
namespace {

using testing::execOn;

// A shop whose turn "turn" opened with burger 10 and fries 4 in stock; cola
// is no longer sold, and flour is counted in kilograms.
class TurnDetailsProvidersTest : public ::testing::Test {
 protected:
  // The fixture already has the three products, so they are only updated. Burger keeps no code,
  // which later shows as "-", while fries gets one. Flour is the only ingredient added here and
  // the only item with a unit of kilograms.
  TurnDetailsProvidersTest() {
    execOn(db(), "UPDATE products SET stock = 10 WHERE id = 'burger'");
    execOn(db(), "UPDATE products SET stock = 4, code = 'FR-1' WHERE id = 'fries'");
    execOn(db(), "UPDATE products SET active = 0 WHERE id = 'cola'");
    execOn(db(), "INSERT INTO ingredients (id, name, unitary_price_buy, stock, stock_min, unit, created_at) "
                 "VALUES ('flour', 'Flour', 1, 20, 0, 'kg', 0)");
  }
  AppDatabase& db() { return *f.database; }
  // The data is pasted between single quotes, so the JSON given must not contain one. The random
  // id lets a test store two snapshots of the same type for the turn.
  void snapshot(const std::string& type, const std::string& data) {
    execOn(db(), "INSERT INTO working_turn_inventory_snapshots (id, working_turn_id, snapshot_type, snapshot_data, "
                 "created_at) VALUES (lower(hex(randomblob(8))), 'turn', '" + type + "', '" + data + "', 0)");
  }
  // The quantity is given without a sign, the direction being in the type: "in_" adds and "out"
  // takes away. An empty turn is stored as NULL, a movement that belongs to no turn.
  void movement(const std::string& entity, const std::string& type, double quantity, std::int64_t at,
                const std::string& turn = "turn") {
    execOn(db(), "INSERT INTO stock_movements (id, entity_type, entity_id, movement_type, quantity, user_id, "
                 "working_turn_id, created_at) VALUES (lower(hex(randomblob(8))), 'product', '" + entity + "', '" +
                     type + "', " + std::to_string(quantity) + ", 'ana', " +
                     (turn.empty() ? std::string("NULL") : "'" + turn + "'") + ", " + std::to_string(at) + ")");
  }
  // Each call reads the database anew, so a test can change rows between two calls and see the
  // effect.
  TurnSheets sheets() {
    return testing::runUntilComplete(
        db().run({}, [](DatabaseSession& session) { return readTurnSheetsOn(session, "turn"); }));
  }

  testing::ComandasFixture f;
};

TEST_F(TurnDetailsProvidersTest, StoredSnapshotsAreReadAndProductsWithoutUnitCountInPieces) {
  // The stored values differ from the tables on purpose: burger has 9 here against 10 in products,
  // and flour is in "ml" against "kg" in ingredients. The unit expected below is the stored one.
  snapshot("initial", R"({"items":[{"id":"burger","name":"burger","stock":9},{"id":"flour","name":"Flour","stock":2.5,"unit":"ml"}]})");
  snapshot("final_", R"({"items":[{"id":"burger","name":"burger","code":null,"stock":7,"unit":"piece"}]})");
  const TurnSheets read = sheets();
  EXPECT_FALSE(read.isApproximate);
  ASSERT_EQ(read.initial.size(), 2u);
  EXPECT_EQ(read.initial[0].unit, "piece") << "a product without unit";
  EXPECT_EQ(read.initial[1].unit, "ml");
  EXPECT_EQ(read.finalSnapshot[0].code, "-");
}

TEST_F(TurnDetailsProvidersTest, TurnsWithoutSnapshotsAreEstimatedFromTheirMovements) {
  // Gives the turn an end, so that a movement at 250 lies after the close while those at 150 and
  // 160 lie within it.
  execOn(db(), "UPDATE working_turns SET start_time = 100, end_time = 200");
  movement("burger", "out", 3, 150);
  movement("burger", "in_", 1, 160);
  movement("fries", "out", 1, 250, "");  // after the close
  const TurnSheets read = sheets();
  EXPECT_TRUE(read.isApproximate);
  std::map<std::string, double> opening, closing;
  for (const auto& item : read.initial) opening[item.id] = item.stock;
  for (const auto& item : read.finalSnapshot) closing[item.id] = item.stock;
  // Burger has 10 now and the turn moved -3 + 1 = -2, so it opened with 10 - (-2) = 12. The fries
  // movement has no turn and leaves the opening estimate at 4.
  EXPECT_EQ(opening, (std::map<std::string, double>{{"burger", 12}, {"fries", 4}, {"flour", 20}}))
      << "current stock less the turn's own net; inactive products left out";
  // Nothing of burger moved after 200, so it stays at 10. One fries went out at 250, so the close
  // had 4 - (-1) = 5.
  EXPECT_EQ(closing, (std::map<std::string, double>{{"burger", 10}, {"fries", 5}, {"flour", 20}}))
      << "current stock less what moved after the close";

  snapshot("initial", R"({"items":[{"id":"burger","name":"burger","stock":9,"unit":"piece"}]})");
  // A new provider entry would see it; the worker read shows the opening now stored.
  const TurnSheets half = sheets();
  EXPECT_TRUE(half.isApproximate) << "one sheet is still estimated";
  ASSERT_EQ(half.initial.size(), 1u);
  EXPECT_EQ(half.initial[0].stock, 9);
  // The closing side is still estimated and lists the three active items, while the opening side
  // holds just the one item stored.
  EXPECT_EQ(half.finalSnapshot.size(), 3u);
}

TEST_F(TurnDetailsProvidersTest, SpoiledSnapshotsFailTheSheet) {
  for (const char* spoiled : {R"({"items":[{"id":"burger","stock":"many"}]})", R"({"items":[{"id":1}]})"}) {
    // Each round starts without snapshots, as two of the same type are an error of their own and
    // would hide whether the spoiled one was noticed.
    execOn(db(), "DELETE FROM working_turn_inventory_snapshots");
    snapshot("initial", spoiled);
    snapshot("final_", R"({"items":[]})");
    EXPECT_THROW(sheets(), TurnSnapshotError) << spoiled;
  }
  execOn(db(), "DELETE FROM working_turn_inventory_snapshots");
  snapshot("initial", R"({"items":[]})");
  snapshot("initial", R"({"items":[]})");
  EXPECT_THROW(sheets(), TurnSnapshotError) << "two opening snapshots";
}

// Consumption is the quantity sold less the quantity returned, for the product itself and for each
// ingredient of its recipe. It comes from the sale items, so the "out" movement of fries adds
// nothing to it.
TEST_F(TurnDetailsProvidersTest, ConsumptionCountsRecipesNetOfReturnsAndTheHouseAccountApart) {
  execOn(db(), "INSERT INTO product_ingredients (product_id, ingredient_id, quantity) "
               "VALUES ('burger', 'flour', 0.25)");
  execOn(db(), "INSERT INTO payment_methods (id, label, created_at) VALUES ('cash', 'Efectivo', 0), "
               "('house', 'Cuenta casa', 0)");
  // Sale s1 leaves 3 - 1 = 2 burgers and s2, on the house account, leaves 2.
  for (const auto& [sale, method, quantity, returned] :
       {std::tuple{"s1", "cash", 3, 1}, std::tuple{"s2", "house", 2, 0}}) {
    execOn(db(), std::string("INSERT INTO sales (id, total, payment_method, amount_paid, change, working_turn_id, "
                             "created_at) VALUES ('") + sale + "', 1, '" + method + "', 1, 0, 'turn', 0)");
    execOn(db(), std::string("INSERT INTO sale_items (id, sale_id, product_id, quantity, price, total, "
                             "returned_quantity) VALUES ('") + sale + "-1', '" + sale + "', 'burger', " +
                     std::to_string(quantity) + ", 1, 1, " + std::to_string(returned) + ")");
  }
  movement("fries", "in_", 5, 10);
  movement("fries", "out", 1, 10);
  // Takes the reader as a parameter because the three functions share one signature and result
  // type; each runs in its own database call.
  const auto read = [&](auto reader) {
    return testing::runUntilComplete(db().run({}, [reader](DatabaseSession& s) { return reader(s, "turn"); }));
  };
  // The house account is included here: 2 + 2 = 4 burgers, and 4 * 0.25 = 1 of flour. The next
  // line has its part alone: 2 burgers and 0.5 of flour.
  EXPECT_EQ(read(readTurnSalesConsumptionOn), (TurnQuantities{{"burger", 4}, {"flour", 1}}));
  EXPECT_EQ(read(readTurnHouseAccountConsumptionOn), (TurnQuantities{{"burger", 2}, {"flour", 0.5}}));
  // Only "in_" movements are entries, so the 1 that went out is not taken off the 5.
  EXPECT_EQ(read(readTurnEntriesOn), (TurnQuantities{{"fries", 5}}));
}

TEST_F(TurnDetailsProvidersTest, SalesAreAddedUpPerProductAndRankedByTotal) {
  execOn(db(), "INSERT INTO sales (id, total, payment_method, amount_paid, change, working_turn_id, created_at) "
               "VALUES ('s1', 1, 'cash', 1, 0, 'turn', 0), ('s2', 1, 'cash', 1, 0, 'turn', 0)");
  // Burger is sold in two sales and two lines have no product, so the five lines must come down to
  // three rows.
  execOn(db(), "INSERT INTO sale_items (id, sale_id, product_id, quantity, price, total, returned_quantity) VALUES "
               "('a', 's1', 'burger', 2, 5, 10, 1), ('b', 's2', 'burger', 1, 5, 5, 0), "
               "('c', 's2', 'fries', 3, 7, 21, 0), ('d', 's2', NULL, 1, 4, 4, 0), ('e', 's1', NULL, 1, 3, 3, 0)");
  const auto rows = rankTurnProductSales(testing::runUntilComplete(
      db().run({}, [](DatabaseSession& s) { return readTurnProductSalesOn(s, "turn"); })));
  ASSERT_EQ(rows.size(), 3u) << "deleted products form one row";
  EXPECT_EQ(rows[0], (TurnProductSales{.code = "FR-1", .id = "fries", .name = "fries", .qty = 3, .total = 21}));
  // Quantities are 2 + 1 = 3 and totals 10 + 5 = 15. The returned 1 is reported beside them and
  // not subtracted.
  EXPECT_EQ(rows[1], (TurnProductSales{.code = "-", .id = "burger", .name = "burger", .qty = 3, .returned = 1, .total = 15}));
  // The lines without a product add up to 1 + 1 = 2 and 4 + 3 = 7; code, id and name stay at their
  // defaults.
  EXPECT_EQ(rows[2], (TurnProductSales{.qty = 2, .total = 7}));
}

TEST_F(TurnDetailsProvidersTest, WasteIsNewestFirstWithItsReasonText) {
  // The third row is the newest but has no turn, so it must be left out; the other two come back
  // as 20, then 10.
  execOn(db(), "INSERT INTO mermas (id, entity_type, entity_id, reason, quantity, description, user_id, "
               "working_turn_id, created_at) VALUES "
               "('m1', 'product', 'burger', 'expired', 1, NULL, 'ana', 'turn', 10), "
               "('m2', 'product', 'fries', 'roto', 2, 'caja', 'ana', 'turn', 20), "
               "('m3', 'product', 'fries', '', 2, NULL, 'ana', NULL, 30)");
  const auto waste = testing::runUntilComplete(
      db().run({}, [](DatabaseSession& s) { return readTurnWasteOn(s, "turn"); }));
  ASSERT_EQ(waste.size(), 2u);
  EXPECT_EQ(waste[0].entityId, "fries");
  EXPECT_EQ(waste[0].reasonText, "roto") << "an unknown stored reason shows as stored";
  EXPECT_EQ(waste[0].desc, "caja");
  // A known reason code is shown by its text and not as the stored "expired".
  EXPECT_EQ(waste[1].reasonText, "Expired");
}

}  // namespace
}  // namespace tarvex
