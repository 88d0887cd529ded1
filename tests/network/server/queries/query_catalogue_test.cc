// SPDX-License-Identifier: MIT
// What a query name answers: the generic lookups and name filters, the
// catalogue's entries, and the entity types that re-run each.
#include <gtest/gtest.h>

#include <iterator>
#include <utility>
#include <vector>

#include "data/tables/users.h"
#include "network/server/queries/query_catalogue.h"
#include "network/server/server_database_fixture.h"
#include "support/failure_of.h"

namespace tarvex {
namespace {

using testing::runUntilComplete;

// Each case fills the database, mostly with plain SQL, asks the catalogue for a query type by name
// and compares the JSON rows or the error text with what is expected. query() carries the type,
// the parameters and the server time to the database worker in one closure, and failure() takes
// the same path but keeps only the text of what was thrown. Lists are compared in order, so the
// expected names also fix how the rows are sorted. The QueryDependencies cases need no database:
// they compare the entity types listed for a name, order included.
class QueryCatalogueTest : public testing::ServerDatabaseTest {
 protected:
  Json query(const std::string& type, Json params = Json::object()) {
    // Everything is captured by value, so the closure holds nothing of the caller's. The server
    // time is copied when the closure is built, not when the worker gets to it.
    return onWorker([type, params, now = serverNow](DatabaseSession& session) {
      return executeQueryDirect(session, type, params, now);
    });
  }
  // Goes through query() so that an error raised on the worker is seen as a caller would see it.
  // The rows of a query that succeeds are dropped.
  std::string failure(const std::string& type, Json params = Json::object()) {
    return testing::failureOf([&] { query(type, params); });
  }
  // Keeps the order of the rows, which lets one comparison check both the filter and the sorting.
  // The rows are const, so a row without a name would not get one added here: use it only for
  // queries whose rows have that key.
  static Json names(const Json& rows) {
    Json out = Json::array();
    for (const Json& row : rows) out.push_back(row["name"]);
    return out;
  }
};

// A lookup answers a list even when it can match one row at most, and a miss is an empty list
// rather than an error.
TEST_F(QueryCatalogueTest, LookupsAnswerOneRowOrNone) {
  exec("INSERT INTO products (id, name, code, created_at) VALUES ('p1', 'Cola', 'C-1', 1)");
  exec("INSERT INTO currencies (id, code, name) VALUES ('usd', 'USD', 'Dólar')");
  runUntilComplete(db->users().insert(UsersCompanion::insert("ana", "secret", {.id = std::string("u1")})));
  exec("INSERT INTO permissions (id, user_id, module) VALUES ('m1', 'u1', 'pos')");

  const Json product = query("getById:product", Json{{"id", "p1"}});
  ASSERT_EQ(product.size(), 1u);
  EXPECT_EQ(product[0]["name"], "Cola");
  EXPECT_FALSE(product[0].contains("images"));
  // The whole row is compared, so both lookups must give the same keys and values, not just the
  // same product.
  EXPECT_EQ(query("getByCode:product", Json{{"code", "C-1"}}), product);
  // The answer is the product's row itself, not a boolean; a caller reads "yes" from the list not
  // being empty.
  EXPECT_EQ(query("isStockNonNegative:product", Json{{"id", "p1"}}), product);
  // The misses cover an unknown id, an absent id and a table without rows. "usd" is the currency's
  // id, so its miss also shows that getByCode does not look at ids.
  for (const auto& [type, params] : std::vector<std::pair<std::string, Json>>{
           {"getById:product", Json{{"id", "nope"}}},
           {"getById:product", Json::object()},
           {"isStockNonNegative:product", Json::object()},
           {"getByCode:currency", Json{{"code", "usd"}}},  // the code's case counts
           {"getById:payrollRun", Json{{"id", "r1"}}}}) {
    EXPECT_EQ(query(type, params), Json::array()) << type;
  }
  EXPECT_EQ(query("getByCode:currency", Json{{"code", "USD"}})[0]["id"], "usd");

  const Json user = query("getById:user", Json{{"id", "u1"}});
  ASSERT_EQ(user.size(), 1u);
  // The list is gathered from the permissions table, where u1 has the single module 'pos'. A Json
  // built with braces from one text is an array of one element, not a text, and the same holds for
  // the one-name lists in this suite.
  EXPECT_EQ(user[0]["modules"], (Json{"pos"}));
  EXPECT_FALSE(user[0].contains("password"));
}

TEST_F(QueryCatalogueTest, NameFilters) {
  exec("INSERT INTO suppliers (id, name, created_at) VALUES ('s1', 'Barrio', 1), ('s2', 'Crowbar', 2), ('s3', 'Otro', 3)");
  // "bar" is found at the start of Barrio and at the end of Crowbar, so the match is anywhere in
  // the name and ignores case. Crowbar comes first because its created_at is 2 against 1: newest
  // first.
  EXPECT_EQ(names(query("filterByName:supplier", Json{{"query", "bar"}})), (Json{"Crowbar", "Barrio"}));
  // Without the parameter the filter lets every row through instead of matching none.
  EXPECT_EQ(names(query("filterByName:supplier")), (Json{"Otro", "Crowbar", "Barrio"}));
  EXPECT_EQ(names(query("suppliers.all")), (Json{"Otro", "Crowbar", "Barrio"}));

  exec("INSERT INTO products (id, name, created_at) VALUES ('p1', 'cola', 1), ('p2', 'AGUA', 2)");
  // Capitals in the search text find a lower-case name here, and the next check has it the other
  // way round, so case is ignored on both sides.
  EXPECT_EQ(names(query("filterByName:product", Json{{"query", "COL"}})), (Json{"cola"}));
  EXPECT_EQ(names(query("products.byName", Json{{"query", "agu"}})), (Json{"AGUA"}));

  exec("INSERT INTO ingredients (id, name, unitary_price_buy, stock, stock_min, unit, created_at) VALUES "
       "('i1', 'Azúcar', 0, 0, 0, 'kg', 1), ('i2', 'Sal', 0, 0, 0, 'kg', 2)");
  EXPECT_EQ(names(query("filterByName:ingredient", Json{{"query", "AZ"}})), (Json{"Azúcar"}));
  EXPECT_EQ(names(query("filterByName:ingredient", Json{{"query", "azúcar"}})), Json::array());  // accents fold away
  EXPECT_EQ(names(query("watchAll:ingredient")), (Json{"Sal", "Azúcar"}));
}

// Names are matched exactly: another capital, a missing entity or a further part after a known
// name makes it unknown, and the error repeats the name as it was given.
TEST_F(QueryCatalogueTest, UnknownNamesAndWrongParameterKindsFail) {
  for (const char* type : {"nothing", "Products.all", "getById", "getById:product:x", "getById:Tax", "watchAll:Product"}) {
    EXPECT_EQ(failure(type), std::string("Unknown queryType: ") + type);
  }
  // The tables are empty here, so the error comes from reading the parameter and not from
  // comparing it with a row. The message names the JSON kind that was found.
  EXPECT_EQ(failure("filterByName:customer", Json{{"query", true}}), "\"query\" must be a text, not boolean");
  EXPECT_EQ(failure("productIngredients.byProduct", Json{{"productId", Json::array()}}),
            "\"productId\" must be a text, not array");
}

TEST_F(QueryCatalogueTest, RecipeLinesAndActiveProducts) {
  exec("INSERT INTO products (id, name, active, created_at) VALUES ('p1', 'Cola', 1, 1), ('p2', 'Vieja', 0, 2)");
  exec("INSERT INTO ingredients (id, name, unitary_price_buy, stock, stock_min, unit) VALUES ('i1', 'Gas', 0, 0, 0, 'g')");
  exec("INSERT INTO product_ingredients (product_id, ingredient_id, quantity) VALUES ('p1', 'i1', 2)");
  EXPECT_EQ(query("getIngredientsForProduct:product", Json{{"productId", "p1"}}),
            Json::parse(R"([{"productId":"p1","ingredientId":"i1","quantity":2.0}])"));
  // The table does hold a line, for p1. A missing product id therefore selects nothing, unlike a
  // missing name filter, which selects everything.
  EXPECT_EQ(query("productIngredients.byProduct"), Json::array());
  // p2 is newer but has active 0, so it is left out under both names of the query.
  EXPECT_EQ(names(query("getActiveProducts:product")), (Json{"Cola"}));
  EXPECT_EQ(names(query("watchActiveProducts:product")), (Json{"Cola"}));
}

TEST_F(QueryCatalogueTest, ProductsWithTheirRecipesIngredientsAndCategories) {
  exec("INSERT INTO products (id, name, created_at) VALUES ('p1', 'Cola', 1), ('p2', 'Agua', 2)");
  exec("INSERT INTO ingredients (id, name, unitary_price_buy, stock, stock_min, unit, created_at) VALUES "
       "('i1', 'Gas', 0, 0, 0, 'g', 1), ('i2', 'Jarabe', 0, 0, 0, 'ml', 2)");
  exec("INSERT INTO product_ingredients (product_id, ingredient_id, quantity) VALUES ('p1', 'i1', 2), ('p1', 'i2', 0.5)");

  const Json rows = query("watchProducts:product");
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(names(rows), (Json{"Agua", "Cola"}));
  // A product without recipe lines still carries the key, with an empty list.
  EXPECT_EQ(rows[0]["ingredients"], Json::array());
  // A copy, because the ingredients are erased from it further down.
  Json cola = rows[1];
  ASSERT_EQ(cola["ingredients"].size(), 2u);
  const Json gas = query("getById:ingredient", Json{{"id", "i1"}})[0];
  EXPECT_FALSE(gas.contains("images"));
  // The nested ingredient must equal the row that getById gives, so it leaves out the images as
  // well.
  EXPECT_EQ(cola["ingredients"][0], (Json{{"ingredient", gas}, {"quantity", 2.0}}));
  EXPECT_EQ(cola["ingredients"][1]["ingredient"]["name"], "Jarabe");
  EXPECT_EQ(cola["ingredients"][1]["quantity"], 0.5);
  // This relies on Json keeping its keys in the order they were added. With sorted keys "name"
  // would come after "ingredients".
  EXPECT_EQ(std::prev(cola.end()).key(), "ingredients");  // after every key of the product
  // Without the added key the row must be exactly the plain product, which shows that the join
  // changes nothing else in it.
  cola.erase("ingredients");
  EXPECT_EQ(cola, query("getById:product", Json{{"id", "p1"}})[0]);

  // The ingredient's stock is 0 and it is answered, so zero counts as non-negative.
  EXPECT_EQ(query("isStockNonNegative:ingredient", Json{{"id", "i1"}}), Json::array({gas}));
  EXPECT_EQ(query("isStockNonNegative:ingredient"), Json::array());
  EXPECT_EQ(names(query("ingredients.all")), (Json{"Jarabe", "Gas"}));

  exec("INSERT INTO product_categories (id, name) VALUES ('c1', 'Zumos'), ('c2', 'Bebidas')");
  const Json categories = query("productCategories.all");
  EXPECT_EQ(names(categories), (Json{"Bebidas", "Zumos"}));
  EXPECT_EQ(query("watchAll:productCategory"), categories);
  EXPECT_EQ(categories[0]["id"], "c2");
}

TEST(QueryDependencies, EachQueryRerunsOnItsListedTypes) {
  using enum EntityType;
  // The list names area besides product, so a change to areas alone re-runs this query, while
  // products.byName below stays untouched by it.
  EXPECT_EQ(queryDependencies("products.all"), (std::vector{product, area}));
  EXPECT_EQ(queryDependencies("watchAll:product"), (std::vector{product, area}));
  EXPECT_EQ(queryDependencies("products.byName"), (std::vector{product}));
  EXPECT_EQ(queryDependencies("productIngredients.byProduct"), (std::vector{productIngredient, product, ingredient}));
  EXPECT_EQ(queryDependencies("getById:purchase"), (std::vector{purchase, purchaseItem, product}));
  EXPECT_EQ(queryDependencies("filterByName:customer"), (std::vector{customer}));
  // An unknown name gives an empty list here, whereas running it fails.
  EXPECT_TRUE(queryDependencies("nothing").empty());
}

TEST(QueryDependencies, ProductIngredientAndCategoryQueries) {
  using enum EntityType;
  const std::vector<std::pair<const char*, std::vector<EntityType>>> table = {
      {"getActiveProducts:product", {product}},
      {"watchActiveProducts:product", {product}},
      {"isStockNonNegative:product", {product}},
      {"watchProducts:product", {product, ingredient, productIngredient}},
      {"getIngredientsForProduct:product", {product, productIngredient}},
      {"ingredients.all", {ingredient}},
      {"watchAll:ingredient", {ingredient}},
      {"filterByName:ingredient", {ingredient}},
      {"isStockNonNegative:ingredient", {ingredient}},
      {"productCategories.all", {productCategory}},
      {"watchAll:productCategory", {productCategory}},
  };
  // The name is printed with a mismatch because all rows share this one check, and the loop goes
  // on after a failure.
  for (const auto& [name, types] : table) EXPECT_EQ(queryDependencies(name), types) << name;
}

}  // namespace
}  // namespace tarvex
