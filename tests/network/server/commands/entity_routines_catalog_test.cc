// SPDX-License-Identifier: MIT
// The plain writes of products, ingredients, recipe lines and product
// categories, run as the mutation service runs them: through the dispatch
// with the canonical operations read back, on the worker.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/l10n/refusal.h"
#include "data/daos/dao_rows.h"
#include "data/tables/ingredients.h"
#include "data/tables/product_categories.h"
#include "data/tables/product_ingredients.h"
#include "data/tables/products.h"
#include "network/server/commands/database_operations.h"
#include "network/server/server_database_fixture.h"
#include "network/server/support/operation_data.h"

namespace tarvex {
namespace {

using testing::dataOf;
using testing::hasData;

// Runs catalogue writes end to end and checks two results of each: the operations answered and the
// row left in the database. apply() builds one operation and runs it on the worker with the
// fixture's serverNow, while row() and its typed wrappers read the stored state back in a separate
// job. Each test builds its own rows first and then changes them step by step, so the expectations
// depend on the order of the calls. A refused write surfaces as an exception out of apply(), after
// which the row is read again to show that it did not change.
class CatalogRoutinesTest : public testing::ServerDatabaseTest {
 protected:
  // The operation and the time are captured by value, so the job on the worker holds its own
  // copies. Passing std::nullopt as data gives an operation without data, which is not the same as
  // an empty object. What the routine throws reaches the caller, and the refusal tests depend on
  // that.
  std::vector<Operation> apply(OperationType type, const std::string& entityType, const std::string& entityId,
                               std::optional<Json> data) {
    return onWorker([op = Operation::make(type, entityType, entityId, std::move(data)),
                     now = serverNow](DatabaseSession& session) {
      return database_operations::executeAndCollect(session, op, nullptr, now);
    });
  }

  // Row picks the conversion from columns to fields, so the SQL has to select the columns that
  // type reads. No match gives an empty optional, which is how the tests prove that a row is
  // absent.
  template <class Row>
  std::optional<Row> row(const std::string& sql, std::vector<sqlite::SqlValue> args) {
    return onWorker([sql, args](DatabaseSession& s) { return singleRowAs<Row>(s.select(sql, args)); });
  }
  std::optional<Product> product(const std::string& id) { return row<Product>("SELECT * FROM products WHERE id = ?", {id}); }
  std::optional<Ingredient> ingredient(const std::string& id) {
    return row<Ingredient>("SELECT * FROM ingredients WHERE id = ?", {id});
  }
  // Both ids are bound because neither one alone identifies a recipe line.
  std::optional<ProductIngredient> line(const std::string& productId, const std::string& ingredientId) {
    return row<ProductIngredient>("SELECT * FROM product_ingredients WHERE product_id = ? AND ingredient_id = ?",
                                  {productId, ingredientId});
  }

  // The extra fields are merged over the defaults, so a caller can add columns or even replace the
  // name. The entity id is left empty: the id in the data is the one that counts.
  void createProduct(const std::string& id, Json extra = Json::object()) {
    Json data = {{"id", id}, {"name", "Café"}};
    data.update(extra);
    apply(OperationType::create, "product", "", data);
  }
};

// "AQID" is the Base64 text of the bytes 1, 2, 3.
TEST_F(CatalogRoutinesTest, AProductUpdateIsAWholeRowButKeepsStockAndImages) {
  // The entity id is empty, so "p1" can only come from the data. Several values are picked for how
  // they are read: a code of blanks, a fractional stockMin, a null taxId.
  const std::vector<Operation> created =
      apply(OperationType::create, "product", "",
            Json{{"id", "p1"}, {"name", "Café"}, {"code", "  "}, {"unitaryPriceSell", 2.5}, {"stock", 7},
                 {"stockMin", 2.9}, {"taxId", nullptr}, {"active", false}, {"images", Json::array({"AQID"})}});
  ASSERT_EQ(created.size(), 1u);
  // A create is answered as an update that carries the row as read back, not as an echo of the
  // create.
  EXPECT_EQ(created[0].type, OperationType::update);
  EXPECT_EQ(created[0].entityId, "p1");
  EXPECT_EQ(dataOf(created[0]).at("name"), "Café");
  std::optional<Product> stored = product("p1");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->code, std::nullopt);  // blanks are no code
  EXPECT_DOUBLE_EQ(stored->stock, 7);
  // The fraction is dropped, not rounded: 2.9 is stored as 2.
  EXPECT_EQ(stored->stockMin, 2);
  EXPECT_FALSE(stored->active);
  ASSERT_TRUE(stored->images);
  EXPECT_EQ(stored->images->at(0), (Bytes{1, 2, 3}));
  // A fresh row has no updatedAt; the first update below fills it in.
  EXPECT_FALSE(stored->updatedAt);
  createProduct("p2", {{"code", ""}});  // two products without a code

  // Only "name": every other column takes its default, but the stock is never
  // written from a client's copy and the images stay.
  const std::vector<Operation> updated = apply(OperationType::update, "product", "p1", Json{{"name", "Té"}, {"stock", 0}});
  ASSERT_EQ(updated.size(), 1u);
  EXPECT_EQ(dataOf(updated[0]).at("name"), "Té");
  // Against the row created above, the price falls from 2.5 to 0, stockMin from 2 to 0 and active
  // returns from false to true. Stock stays 7 although the update sent 0.
  stored = product("p1");
  EXPECT_DOUBLE_EQ(stored->stock, 7);
  EXPECT_DOUBLE_EQ(stored->unitaryPriceSell, 0);
  EXPECT_EQ(stored->stockMin, 0);
  EXPECT_TRUE(stored->active);
  ASSERT_TRUE(stored->images);
  EXPECT_EQ(stored->images->size(), 1u);
  EXPECT_TRUE(stored->updatedAt);

  // Null images count as absent images: the stored list of one stays.
  apply(OperationType::update, "product", "p1", Json{{"name", "Té"}, {"images", nullptr}});
  EXPECT_EQ(product("p1")->images->size(), 1u);
  // An empty list is a value of its own and replaces the stored one. The column then holds a list
  // of size 0, not null, hence the check that it is set before its size is read.
  apply(OperationType::update, "product", "p1", Json{{"name", "Té"}, {"images", Json::array()}});
  ASSERT_TRUE(product("p1")->images);
  EXPECT_EQ(product("p1")->images->size(), 0u);

  // An update of a product that does not exist writes nothing.
  const std::vector<Operation> missing = apply(OperationType::update, "product", "nope", Json{{"name", "X"}});
  EXPECT_FALSE(product("nope"));
  // The read-back finds no row, so the answer to the update is a delete of that id.
  EXPECT_EQ(missing.at(0).type, OperationType::delete_);
}

TEST_F(CatalogRoutinesTest, AStockDeltaIsTheOnlyThingAnUpdateWithOneWrites) {
  createProduct("p1", {{"stock", 7}});
  // 7 - 3 = 4, and the "X" sent along with the delta is ignored.
  std::vector<Operation> ops = apply(OperationType::update, "product", "p1", Json{{"stockDelta", -3}, {"name", "X"}});
  EXPECT_DOUBLE_EQ(product("p1")->stock, 4);
  EXPECT_EQ(product("p1")->name, "Café");
  // The answer carries the resulting stock, 4, and not the delta of -3.
  EXPECT_DOUBLE_EQ(dataOf(ops.at(0)).at("stock").get<double>(), 4);

  // 4 - 10 would be -6. The refusal is caught by hand because its kind and its arguments are
  // compared, and ADD_FAILURE covers the path where nothing is thrown.
  try {
    apply(OperationType::update, "product", "p1", Json{{"stockDelta", -10}});
    ADD_FAILURE() << "a delta below zero was taken";
  } catch (const Refusal& refusal) {
    EXPECT_EQ(refusal, Refusal(RefusalKind::insufficientProductStock, {std::string("p1")}));
  }
  EXPECT_DOUBLE_EQ(product("p1")->stock, 4);
  // With a delta, an unknown product is refused; the whole-row update of an unknown product in the
  // test above was answered with a delete instead.
  EXPECT_THROW(apply(OperationType::update, "product", "nope", Json{{"stockDelta", 1}}), Refusal);
  // The text "1" is not converted to a number, and the error is an invalid argument, not a
  // refusal.
  EXPECT_THROW(apply(OperationType::update, "product", "p1", Json{{"stockDelta", "1"}}), std::invalid_argument);

  // An increase lands even while the stock stays below zero (the data layer's
  // rule: a delta from another terminal must never be lost).
  exec("UPDATE products SET stock = -5 WHERE id = 'p1'");
  apply(OperationType::update, "product", "p1", Json{{"stockDelta", 3}});
  // -5 + 3 = -2: the result is still negative, yet it is accepted because the delta itself is
  // positive.
  EXPECT_DOUBLE_EQ(product("p1")->stock, -2);

  // A null delta is a whole-row update.
  apply(OperationType::update, "product", "p1", Json{{"stockDelta", nullptr}, {"name", "Té"}});
  EXPECT_EQ(product("p1")->name, "Té");

  apply(OperationType::create, "ingredient", "", Json{{"id", "i1"}, {"name", "Leche"}, {"stock", 1}});
  try {
    // 1 - 1.5 would be -0.5. Ingredients follow the same rule with a refusal kind of their own.
    apply(OperationType::update, "ingredient", "i1", Json{{"stockDelta", -1.5}});
    ADD_FAILURE() << "a delta below zero was taken";
  } catch (const Refusal& refusal) {
    EXPECT_EQ(refusal, Refusal(RefusalKind::insufficientIngredientStock, {std::string("i1")}));
  }
}

TEST_F(CatalogRoutinesTest, AnIngredientReadsItsUnitByExactName) {
  apply(OperationType::create, "ingredient", "",
        Json{{"id", "i1"}, {"name", "Leche"}, {"unit", "l"}, {"stock", 3}, {"stockMin", 0.5}});
  std::optional<Ingredient> stored = ingredient("i1");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->unit, UnitType::l);
  EXPECT_DOUBLE_EQ(stored->stockMin, 0.5);

  // A null unit falls back to piece and the missing stockMin to 0. The 99 is ignored as it is for
  // products, so the stock stays 3.
  apply(OperationType::update, "ingredient", "i1", Json{{"name", "Leche"}, {"unit", nullptr}, {"stock", 99}});
  stored = ingredient("i1");
  EXPECT_EQ(stored->unit, UnitType::piece);
  EXPECT_DOUBLE_EQ(stored->stock, 3);
  EXPECT_DOUBLE_EQ(stored->stockMin, 0);

  // An unknown unit name is an error and does not fall back to piece as null does. The row keeps
  // the unit from the previous update.
  EXPECT_ANY_THROW(apply(OperationType::update, "ingredient", "i1", Json{{"name", "Leche"}, {"unit", "KG"}}));
  EXPECT_EQ(ingredient("i1")->unit, UnitType::piece);
}

TEST_F(CatalogRoutinesTest, BadDataFailsTheWholeWrite) {
  // Each entry breaks one rule and is otherwise acceptable, so a failure points at a single check.
  const Json wrong[] = {
      Json{{"name", "Sin id"}},                                  // no id on create
      Json{{"id", "p1"}},                                        // no name
      Json{{"id", "p1"}, {"name", "Café"}, {"stockMin", "1"}},   // not a number
      Json{{"id", "p1"}, {"name", "Café"}, {"active", 1}},       // not a flag
      Json{{"id", "p1"}, {"name", "Café"}, {"images", "AQID"}},  // not a list
      Json{{"id", "p1"}, {"name", "Café"}, {"images", Json::array({1})}},     // not texts
      Json{{"id", "p1"}, {"name", "Café"}, {"images", Json::array({"***"})}}, // not Base64
  };
  for (const Json& data : wrong) {
    EXPECT_ANY_THROW(apply(OperationType::create, "product", "", data)) << data.dump();
  }
  // One look after the loop is enough: the entries that carry an id all use "p1".
  EXPECT_FALSE(product("p1"));
  // A create without data does nothing.
  apply(OperationType::create, "product", "p1", std::nullopt);
  EXPECT_FALSE(product("p1"));
}

TEST_F(CatalogRoutinesTest, ARecipeLineIsKeyedByItsPair) {
  createProduct("p1");
  apply(OperationType::create, "ingredient", "", Json{{"id", "i1"}, {"name", "Leche"}});

  std::vector<Operation> ops = apply(OperationType::create, "productIngredient", "",
                                     Json{{"productId", "p1"}, {"ingredientId", "i1"}, {"quantity", 2}});
  ASSERT_EQ(ops.size(), 1u);
  // The answer's entity id is built from the pair, product first, although the request left it
  // empty.
  EXPECT_EQ(ops[0].entityId, "p1|i1");
  EXPECT_EQ(ops[0].type, OperationType::update);
  EXPECT_DOUBLE_EQ(line("p1", "i1")->quantity, 2);

  // The same pair again overwrites the quantity (missing: 0); the entity id
  // fills in an id the data lacks.
  apply(OperationType::update, "productIngredient", "p1|i1", Json{{"productId", "p1"}});
  EXPECT_DOUBLE_EQ(line("p1", "i1")->quantity, 0);

  // Three parts do not form a pair, so the delete removes nothing and throws nothing.
  apply(OperationType::delete_, "productIngredient", "p1|i1|x", std::nullopt);
  EXPECT_TRUE(line("p1", "i1"));
  ops = apply(OperationType::delete_, "productIngredient", "p1|i1", std::nullopt);
  EXPECT_FALSE(line("p1", "i1"));
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].type, OperationType::delete_);
  EXPECT_EQ(ops[0].entityId, "p1|i1");
}

TEST_F(CatalogRoutinesTest, ACategoryTakesItsIdFromTheDataAndItsDeleteFreesItsProducts) {
  apply(OperationType::update, "productCategory", "c1", Json{{"name", "Bebidas"}});
  // Here the entity id does not stand in for an id missing from the data, unlike for a recipe
  // line. The write is skipped without an error.
  EXPECT_FALSE(row<ProductCategory>("SELECT * FROM product_categories WHERE id = ?", {std::string("c1")}));

  // When the two ids differ, the one in the data wins: the row and the answer are "c1", not
  // "other".
  std::vector<Operation> ops = apply(OperationType::update, "productCategory", "other",
                                     Json{{"id", "c1"}, {"name", "Bebidas"}, {"iconCode", 57}});
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0].entityId, "c1");
  EXPECT_EQ(ops[0].type, OperationType::update);
  // A fractional iconCode is refused, whereas a product's stockMin has its fraction cut off.
  EXPECT_ANY_THROW(apply(OperationType::update, "productCategory", "", Json{{"id", "c1"}, {"name", "B"}, {"iconCode", 5.5}}));

  createProduct("p1", {{"categoryId", "c1"}});
  ops = apply(OperationType::delete_, "productCategory", "c1", std::nullopt);
  EXPECT_EQ(product("p1")->categoryId, std::nullopt);
  // The delete also answers for the product it changed: first the category's delete, then the
  // product with a null categoryId.
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0].type, OperationType::delete_);
  EXPECT_EQ(ops[1].entityType, "product");
  EXPECT_TRUE(dataOf(ops[1]).at("categoryId").is_null());
}

TEST_F(CatalogRoutinesTest, AProductCategorysEditKeepsItsCreationTime) {
  apply(OperationType::create, "productCategory", "",
        Json{{"id", "c1"}, {"name", "Bebidas"}, {"createdAt", "2024-05-01T10:00:00.000"}});
  // Null only marks the round in which createdAt is left out; it is never sent. The second round
  // sends a later date.
  for (const Json& date : {Json(nullptr), Json("2025-01-01T00:00:00.000")}) {
    Json edit{{"id", "c1"}, {"name", "Bebidas frías"}};
    if (!date.is_null()) edit["createdAt"] = date;
    apply(OperationType::update, "productCategory", "c1", edit);
    const std::optional<ProductCategory> stored = row<ProductCategory>("SELECT * FROM product_categories WHERE id = ?", {"c1"});
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->name, "Bebidas frías");
    // Both rounds must still show the time given at creation; the dump tells which edit failed.
    EXPECT_EQ(stored->createdAt, DateTime::parse("2024-05-01T10:00:00.000")) << edit.dump();
  }
}

}  // namespace
}  // namespace tarvex
