// SPDX-License-Identifier: MIT
// The live queries of purchases and suppliers: their rows, order and
// filters, and the entity types that re-run them.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "data/types/date_time.h"
#include "network/server/queries/query_catalogue.h"
#include "network/server/server_database_fixture.h"
#include "support/failure_of.h"

namespace tarvex {
namespace {

// Fills the database once per test in the constructor, so each test starts from the same three
// purchases and two lines. Queries run on the database worker and are compared as JSON.
class PurchaseQueriesTest : public testing::ServerDatabaseTest {
 protected:
  PurchaseQueriesTest() {
    exec("INSERT INTO users (id, name, password) VALUES ('u1', 'Ana', 'h'), ('u2', 'Bea', 'h')");
    exec("INSERT INTO products (id, name, created_at) VALUES ('p1', 'Cola', 1)");
    exec("INSERT INTO ingredients (id, name, unitary_price_buy, stock, stock_min, unit) VALUES "
         "('i1', 'Gas', 0, 0, 0, 'g')");
    // The purchases lie a day apart, so the order by date is unambiguous. pb has neither supplier
    // nor notes, which makes the text search cope with NULL columns.
    exec("INSERT INTO purchases (id, supplier_id, total, notes, user_id, created_at) VALUES "
         "('pa', 's1', 10, 'Factura 12', 'u1', ?), ('pb', NULL, 5, NULL, 'u2', ?), "
         "('pc', 'acme', 7, 'urgente', 'u1', ?)",
         {at("2024-05-01T10:00:00"), at("2024-05-02T10:00:00"), at("2024-05-03T10:00:00")});
    // One line buys an ingredient and the other a product, and pb gets none, so the case of a
    // purchase without lines is covered too.
    exec("INSERT INTO purchase_items (id, purchase_id, ingredient_id, product_id, quantity, unitary_price_buy, total) "
         "VALUES ('l1', 'pa', 'i1', NULL, 2, 5, 10), ('l2', 'pc', NULL, 'p1', 7, 1, 7)");
  }

  static std::int64_t at(const char* local) { return DateTime::parse(local).secondsSinceEpoch(); }

  Json query(const std::string& type, Json params = Json::object()) {
    // The lambda copies the type, the parameters and the clock value, so the work on the worker
    // does not refer to this call's arguments.
    return onWorker([type, params, now = serverNow](DatabaseSession& session) {
      return executeQueryDirect(session, type, params, now);
    });
  }
  // Keeps the order of the rows, so comparing ids checks the sorting as well as the filter.
  static Json ids(const Json& rows) {
    Json out = Json::array();
    for (const Json& row : rows) out.push_back(row["id"]);
    return out;
  }
};

TEST_F(PurchaseQueriesTest, PurchasesWholeAndFiltered) {
  const Json all = query("purchases.all");
  EXPECT_EQ(ids(all), (Json{"pc", "pb", "pa"}));
  EXPECT_EQ(query("watchAll:purchase"), all);
  EXPECT_EQ(all[2], Json::parse(R"({"id":"pa","supplierId":"s1","total":10.0,"notes":"Factura 12","userId":"u1",
      "workingTurnId":null,"createdAt":"2024-05-01T10:00:00.000"})"));
  EXPECT_EQ(query("watchAllPurchases:purchase"), all);

  // Each pair holds parameters and the ids expected, newest first. The window from 2 May 10:00 to
  // 3 May 10:00 keeps pb and pc, which sit exactly on its two ends. An end of 09:59:59 on 2 May
  // drops pb by one second. A null userId or an empty search does not filter.
  const std::vector<std::pair<Json, Json>> cases = {
      {{{"userId", "u1"}}, {"pc", "pa"}},
      {{{"userId", ""}}, Json::array()},  // present: a filter, even when empty
      {{{"searchQuery", "FACTURA"}}, {"pa"}},
      {{{"searchQuery", "acm"}}, {"pc"}},  // the supplier id
      {{{"searchQuery", "pb"}}, {"pb"}},   // the purchase id
      {{{"searchQuery", ""}, {"userId", nullptr}}, {"pc", "pb", "pa"}},
      {{{"startDate", "2024-05-02T10:00:00"}, {"endDate", "2024-05-03T10:00:00"}}, {"pc", "pb"}},
      {{{"endDate", "2024-05-02T09:59:59"}, {"userId", "u1"}}, {"pa"}},
  };
  for (const auto& [params, expected] : cases) {
    EXPECT_EQ(ids(query("watchAllPurchases:purchase", params)), expected) << params.dump();
  }
  // A number is refused even though created_at is stored as seconds: callers have to send dates as
  // text.
  EXPECT_EQ(testing::failureOf([&] { query("watchAllPurchases:purchase", Json{{"startDate", 1714557600}}); }),
            "\"startDate\" must be a date text, not number");
  EXPECT_EQ(testing::failureOf([&] { query("watchAllPurchases:purchase", Json{{"userId", 2}}); }),
            "\"userId\" must be a text, not number");
}

TEST_F(PurchaseQueriesTest, PurchaseLinesAndThePurchaseWithThem) {
  const Json line = Json::parse(R"({"id":"l1","purchaseId":"pa","ingredientId":"i1","productId":null,
      "quantity":2.0,"unitaryPriceBuy":5.0,"total":10.0})");
  EXPECT_EQ(query("getPurchaseItems:purchase", Json{{"purchaseId", "pa"}}), Json::array({line}));
  // Without a purchaseId the result is an empty list, not a failure.
  EXPECT_EQ(query("getPurchaseItems:purchase"), Json::array());

  const Json found = query("getPurchaseWithItems:purchase", Json{{"id", "pa"}});
  ASSERT_EQ(found.size(), 1u);
  // The expected row is built from the plain lookup, so both queries must describe the purchase
  // identically apart from its lines.
  Json expected = query("getById:purchase", Json{{"id", "pa"}})[0];
  expected["items"] = Json::array({line});
  EXPECT_EQ(found[0], expected);  // the purchase's keys, then "items"

  // A purchase without lines still yields its row, with an empty list, whereas an unknown or
  // absent id yields no row.
  const Json withoutLines = query("getPurchaseWithItems:purchase", Json{{"id", "pb"}});
  ASSERT_EQ(withoutLines.size(), 1u);
  EXPECT_EQ(withoutLines[0]["items"], Json::array());
  EXPECT_EQ(query("getPurchaseWithItems:purchase", Json{{"id", "nope"}}), Json::array());
  EXPECT_EQ(query("getPurchaseWithItems:purchase"), Json::array());
}

TEST(PurchaseQueryDependencies, EachNameRerunsOnItsListedTypes) {
  using enum EntityType;
  const std::vector<EntityType> purchaseSide{purchase, purchaseItem, product};
  const std::vector<std::pair<const char*, std::vector<EntityType>>> table = {
      {"purchases.all", purchaseSide},
      {"watchAll:purchase", purchaseSide},
      {"watchAllPurchases:purchase", purchaseSide},
      {"getPurchaseItems:purchase", {purchaseItem, product}},
      {"getPurchaseWithItems:purchase", purchaseSide},
      {"suppliers.all", {supplier}},
      {"watchAll:supplier", {supplier}},
      {"filterByName:supplier", {supplier}},
  };
  // Vectors compare by position, so the order of the types counts too. The name is streamed to
  // tell which entry failed.
  for (const auto& [name, types] : table) EXPECT_EQ(queryDependencies(name), types) << name;
}

}  // namespace
}  // namespace tarvex
