// SPDX-License-Identifier: MIT
// The catalog's changes applied to a client's replica: stock increments of
// products and ingredients, recipe lines, categories, taxes, currencies and
// payment methods.
#include <gtest/gtest.h>

#include <string>

#include "network/server/support/point_of_sale_shop.h"
#include "replica_fixture.h"
#include "support/failure_of.h"

namespace tarvex::testing {
namespace {

using enum OperationType;

// Applies catalog changes one at a time through apply() and reads the replica's tables with SQL to
// see what each change left behind. The constructor stores user u1 before the shop rows, whose SQL
// is built for that user id. Special row states are set with exec(), which writes to the database
// without going through the replica engine, and refusals are compared as message text through
// failureOf(). The typed readers rely on cell(), so their query must give one row, and std::get
// throws if the stored type differs from the requested one.
class ReplicaCatalogTest : public ReplicaTest {
 protected:
  ReplicaCatalogTest() {
    exec("INSERT INTO users (id, name, password, role) VALUES ('u1', 'Ana', '', 'admin')");
    for (const std::string& sql : pointOfSaleShopSql("u1")) exec(sql);
  }
  std::int64_t integer(const std::string& sql) { return std::get<std::int64_t>(cell(sql)); }
  double real(const std::string& sql) { return std::get<double>(cell(sql)); }
  std::string text(const std::string& sql) { return std::get<std::string>(cell(sql)); }
  std::int64_t nowSeconds() { return DateTime::fromMicroseconds(clock->nowMicroseconds()).secondsSinceEpoch(); }
};

TEST_F(ReplicaCatalogTest, AStockDecreaseIsGuardedAndAnIncreaseAlwaysLands) {
  // The marker 5 in updated_at lets a later check see that an applied delta also stamps the row.
  exec("UPDATE products SET stock = 2, updated_at = 5 WHERE id = 'p1'");
  // 2 - 3 would leave -1, so the change fails and the stock stays at 2.
  EXPECT_EQ(failureOf([&] { apply(update, "product", "p1", Json{{"id", "p1"}, {"stockDelta", -3}}); }),
            "Stock insuficiente para el producto p1");
  EXPECT_EQ(real("SELECT stock FROM products WHERE id = 'p1'"), 2.0);

  exec("UPDATE products SET stock = 5 WHERE id = 'p1'");
  // 5 - 3 = 2 is allowed. The data has no name, and the stored one survives, because a numeric
  // stockDelta is not treated as a full row.
  apply(update, "product", "p1", Json{{"id", "p1"}, {"stockDelta", -3}});
  EXPECT_EQ(real("SELECT stock FROM products WHERE id = 'p1'"), 2.0);
  EXPECT_NE(integer("SELECT updated_at FROM products WHERE id = 'p1'"), 5);
  EXPECT_EQ(text("SELECT name FROM products WHERE id = 'p1'"), "Café");

  // An increase to a stock below zero is never refused.
  exec("UPDATE products SET stock = -4 WHERE id = 'p1'");
  apply(update, "product", "p1", Json{{"id", "p1"}, {"stockDelta", 1.5}});
  EXPECT_EQ(real("SELECT stock FROM products WHERE id = 'p1'"), -2.5);

  // An ingredient's delta without "id" goes by the change's entity id; no row, no write.
  apply(update, "ingredient", "i1", Json{{"stockDelta", -0.5}});
  EXPECT_EQ(real("SELECT stock FROM ingredients WHERE id = 'i1'"), 19.5);
  // Even an increase fails when the row is missing, with the same message as a shortage.
  EXPECT_EQ(failureOf([&] { apply(update, "ingredient", "nope", Json{{"stockDelta", 0.5}}); }),
            "Stock insuficiente para el ingrediente nope");
}

TEST_F(ReplicaCatalogTest, AProductWithANullDeltaIsAFullRowThatKeepsItsImages) {
  exec("UPDATE products SET images = x'00', created_at = 7 WHERE id = 'p1'");
  // A null stockDelta counts as no delta, so stock 3 is stored as an absolute value. The blank
  // code becomes NULL, while images and created_at, which the data leaves out, must survive.
  apply(update, "product", "p1",
        Json{{"id", "p1"}, {"name", "Café solo"}, {"code", "  "}, {"stock", 3}, {"stockDelta", nullptr}});
  EXPECT_EQ(text("SELECT name FROM products WHERE id = 'p1'"), "Café solo");
  EXPECT_EQ(cell("SELECT code FROM products WHERE id = 'p1'"), sqlite::SqlValue(nullptr));
  EXPECT_EQ(real("SELECT stock FROM products WHERE id = 'p1'"), 3.0);
  EXPECT_EQ(count("products", "id = 'p1' AND images IS NOT NULL AND created_at = 7"), 1);
  // The unit "litre" is not accepted and falls back to "piece" without a failure.
  apply(create, "ingredient", "i2", Json{{"id", "i2"}, {"name", "Leche"}, {"unit", "litre"}});
  EXPECT_EQ(text("SELECT unit FROM ingredients WHERE id = 'i2'"), "piece");
  EXPECT_EQ(failureOf([&] { apply(create, "product", "p9", Json{{"id", "p9"}}); }), "\"name\" is required");
}

TEST_F(ReplicaCatalogTest, RecipeLinesAreKeyedByProductAndIngredient) {
  apply(update, "productIngredient", "x", Json{{"productId", "p2"}, {"ingredientId", "i1"}, {"quantity", 2.5}});
  // Without ingredientId the key is incomplete. A second row would also break the next check,
  // since cell() expects one row.
  apply(create, "productIngredient", "x", Json{{"productId", "p1"}, {"quantity", 1}});  // skipped
  EXPECT_EQ(real("SELECT quantity FROM product_ingredients"), 2.5);
  // The id must split at "|" into exactly two parts; one part or three parts delete nothing.
  apply(delete_, "productIngredient", "p2");
  apply(delete_, "productIngredient", "p2|i1|x");
  EXPECT_EQ(count("product_ingredients"), 1);
  apply(delete_, "productIngredient", "p2|i1");
  EXPECT_EQ(count("product_ingredients"), 0);
}

TEST_F(ReplicaCatalogTest, CategoriesTaxesAreasCurrenciesAndPaymentMethodsTakeTheirDefaults) {
  apply(create, "productCategory", "pc1", Json{{"id", "pc1"}, {"name", "Bebidas"}, {"createdAt", nullptr}});
  EXPECT_EQ(integer("SELECT created_at FROM product_categories"), nowSeconds());
  exec("UPDATE products SET category_id = 'pc1' WHERE id = 'p1'");
  // Deleting a category keeps its products and only clears their category_id.
  apply(delete_, "productCategory", "pc1");
  EXPECT_EQ(count("product_categories"), 0);
  EXPECT_EQ(cell("SELECT category_id FROM products WHERE id = 'p1'"), sqlite::SqlValue(nullptr));

  // The first tax lacks a name and the second has a startDate that is no date; neither may leave a
  // row.
  EXPECT_NE(failureOf([&] { apply(create, "tax", "t", Json{{"id", "t"}, {"rate", 16}}); }), "no failure");
  EXPECT_NE(failureOf([&] { apply(create, "tax", "t", Json{{"id", "t"}, {"name", "IVA"}, {"startDate", "ayer"}}); }),
            "no failure");
  EXPECT_EQ(count("taxes"), 0);

  apply(create, "currency", "usd", Json{{"id", "usd"}, {"code", "USD"}, {"name", "Dólar"}});
  EXPECT_EQ(text("SELECT symbol FROM currencies"), "$");
  EXPECT_EQ(real("SELECT exchange_rate FROM currencies"), 1.0);

  apply(create, "paymentMethod", "card", Json{{"id", "card"}, {"label", "Tarjeta"}});
  EXPECT_EQ(pairsOf("SELECT icon_code, color_value FROM payment_methods WHERE id = 'card'"), "58825:4288585374");
  // The three flags are joined into one text: active 1, requires_evidence 0 and is_built_in 0 give
  // "100", after sort_order 0.
  EXPECT_EQ(pairsOf("SELECT sort_order, active || requires_evidence || is_built_in FROM payment_methods "
                    "WHERE id = 'card'"),
            "0:100");
  EXPECT_NE(failureOf([&] { apply(create, "paymentMethod", "x", Json{{"id", "x"}}); }), "no failure");

  // This kitchen order ties up area cocina, so its delete is refused, while barra has no orders
  // and can go.
  exec("INSERT INTO comandas (id, area_id, pre_sale_id, working_turn_id, status) VALUES ('k1', 'cocina', 'ps1', 't1', 'pendiente')");
  EXPECT_EQ(failureOf([&] { apply(delete_, "area", "cocina"); }),
            "No se puede eliminar el área porque tiene comandas asociadas. Considere desactivarla en su lugar.");
  apply(delete_, "area", "barra");
  EXPECT_EQ(count("areas"), 1);
}

}  // namespace
}  // namespace tarvex::testing
