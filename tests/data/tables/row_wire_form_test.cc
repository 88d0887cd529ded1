// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/values/compact_json.h"
#include "data/database/schema_hooks.h"
#include "data/sqlite/connection.h"
#include "data/sqlite/query_row.h"
#include "data/sqlite/statement.h"
#include "data/tables/comandas.h"
#include "data/tables/expense_categories.h"
#include "data/tables/expenses.h"
#include "data/tables/ingredients.h"
#include "data/tables/payroll_items.h"
#include "data/tables/payroll_runs.h"
#include "data/tables/pre_sales.h"
#include "data/tables/product_categories.h"
#include "data/tables/product_ingredients.h"
#include "data/tables/products.h"
#include "data/tables/returns.h"
#include "data/tables/sale_items.h"
#include "data/tables/sales.h"
#include "data/tables/stock_movements.h"
#include "support/local_time.h"

namespace tarvex {
namespace {

using testing::localTime;
using Json = nlohmann::ordered_json;

// The ordered JSON type yields its members in the order they were added, so this returns the
// sequence in which toWire wrote its keys. With the default sorted object type the keys would come
// back alphabetically and the order checks below would lose their meaning.
std::vector<std::string> wireKeysOf(const Json& json) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  return keys;
}

// Built from local clock fields; the wire form is expected to show the same fields back, 10:00
// staying 10:00, with three digits of milliseconds and no zone suffix.
const DateTime kWireMay1 = localTime(2024, 5, 1, 10, 0, 0);

TEST(RowWireForm, SaleKeepsItsKeyOrderNullsAndTheBreakdownAsAnObject) {
  Sale sale{.id = "s1", .total = 12.0, .paymentMethod = "cash", .createdAt = kWireMay1, .workingTurnId = "t1"};
  Json json = sale.toWire();
  // Comparing whole vectors fails on a missing, an extra or a moved key alike, so a new field in
  // the wire form has to be added here at its exact place.
  EXPECT_EQ(wireKeysOf(json), (std::vector<std::string>{"id", "subtotal", "discount", "discountType", "discountValue",
                                                    "taxRate", "taxAmount", "taxBreakdown", "total", "paymentMethod",
                                                    "amountPaid", "change", "evidence", "createdAt", "workingTurnId",
                                                    "currencyId", "exchangeRate", "customerId", "servedByUserId",
                                                    "returnedTotal"}));
  // Reading an absent key of a non-const object adds it as null, so the null checks alone would
  // also pass for a key that was never written. The key list above is what proves that it is
  // there.
  EXPECT_TRUE(json["taxBreakdown"].is_null());
  EXPECT_TRUE(json["discountType"].is_null());
  EXPECT_EQ(json["createdAt"], "2024-05-01T10:00:00.000");
  EXPECT_TRUE(json["total"].is_number_float());
  // Both searches must land on the same position, which shows that the text right after the key is
  // 12.0 and not 12. The opening quote in the pattern keeps "subtotal" from matching.
  EXPECT_EQ(json.dump().find("\"total\":12.0"), json.dump().find("\"total\""));

  sale.taxBreakdown = SaleTaxBreakdown{{SaleTaxBreakdownItem{"iva", "IVA", 0.16, 1.6}}};
  json = sale.toWire();
  // A breakdown written as a string holding JSON would fail here. The assertion ends the test at
  // once, since the text comparison below only makes sense for an object.
  ASSERT_TRUE(json["taxBreakdown"].is_object());
  EXPECT_EQ(json["taxBreakdown"].dump(), R"({"items":[{"taxId":"iva","name":"IVA","rate":0.16,"amount":1.6}]})");
}

TEST(RowWireForm, ShapesWithTheirOwnRules) {
  // A return writes its total before its creation time.
  const Json saleReturn = SaleReturn{.id = "r1",
                                     .saleId = "s1",
                                     .reason = ReturnReason::customerRequest,
                                     .userId = "u",
                                     .createdAt = kWireMay1,
                                     .total = 3}
                              .toWire();
  EXPECT_EQ(wireKeysOf(saleReturn),
            (std::vector<std::string>{"id", "saleId", "reason", "notes", "userId", "total", "createdAt"}));
  EXPECT_EQ(saleReturn["reason"], "customerRequest");

  // Enumerations as stored, "in_" with its underscore.
  const Json movement = StockMovement{.id = "m1",
                                      .entityType = StockEntityType::ingredient,
                                      .entityId = "i1",
                                      .movementType = MovementType::in_,
                                      .quantity = 2,
                                      .userId = "u",
                                      .createdAt = kWireMay1}
                            .toWire();
  EXPECT_EQ(movement["movementType"], "in_");
  EXPECT_EQ(movement["entityType"], "ingredient");
  EXPECT_TRUE(movement["reason"].is_null());

  // A missing update time is a null, not a missing key.
  const Json preSale = PreSale{.id = "p1", .status = PreSaleStatus::active, .createdAt = kWireMay1}.toWire();
  // The update time was never set on this row, yet its key has to appear in the list, in last
  // place.
  EXPECT_EQ(wireKeysOf(preSale),
            (std::vector<std::string>{"id", "cartInstanceId", "saleId", "status", "createdAt", "updatedAt"}));
  EXPECT_TRUE(preSale["updatedAt"].is_null());

  // Integer fields stay integers.
  const Json comanda =
      Comanda{.id = "c1", .status = ComandaStatus::enPreparacion, .turnNumber = 7, .priority = 2, .createdAt = kWireMay1}
          .toWire();
  EXPECT_TRUE(comanda["turnNumber"].is_number_integer());
  EXPECT_TRUE(comanda["priority"].is_number_integer());
  EXPECT_EQ(comanda["status"], "enPreparacion");
  // Price is given as the whole number 2 but must come out as a real, while quantity 3 stays an
  // integer: the JSON type follows the field, not the value it happens to hold.
  const Json line = SaleItem{.id = "i", .saleId = "s", .quantity = 3, .price = 2, .total = 6}.toWire();
  EXPECT_TRUE(line["quantity"].is_number_integer());
  EXPECT_TRUE(line["price"].is_number_float());

  // The expense's paid-to user and the payroll run's update time are not written.
  EXPECT_FALSE((Expense{.id = "e", .paidToUserId = "u2"}.toWire().contains("paidToUserId")));
  // The extra parentheses keep the commas inside the braces from being taken as separators between
  // macro arguments.
  EXPECT_FALSE((PayrollRun{.id = "r", .updatedAt = kWireMay1}.toWire().contains("updatedAt")));
  // The member carries a trailing underscore because concept is a keyword in C++20; the wire key
  // goes without it.
  EXPECT_EQ((PayrollItem{.id = "pi", .concept_ = PayrollConcept::fixedSalary}.toWire()["concept"]), "fixedSalary");

  // The two kinds of category share one shape.
  EXPECT_EQ((ExpenseCategory{"c", "Luz", 5, std::nullopt, kWireMay1}.toWire()),
            (ProductCategory{"c", "Luz", 5, std::nullopt, kWireMay1}.toWire()));
  // Comparing the dumped text pins key order and number format together, which a comparison of
  // single members would not.
  EXPECT_EQ((ProductIngredient{"p", "i", 0.5}.toWire().dump()),
            R"({"productId":"p","ingredientId":"i","quantity":0.5})");
}

TEST(RowWireForm, ImagesOnlyWhenAskedForAndTheirCountAlways) {
  Product product{.id = "p1", .name = "Café", .stockMin = 5, .createdAt = kWireMay1};
  // Pictures of one, two and three bytes cover each Base64 padding case: 'a' gives YQ== with two
  // signs, 'ab' gives YWI= with one, and ff 00 10 gives /wAQ with none. The last one also holds a
  // zero byte, which must not end the data early.
  product.images = ImageList(std::vector<Bytes>{{'a'}, {'a', 'b'}, {0xff, 0x00, 0x10}});

  const Json without = product.toWire(false);
  // The count comes from the pictures the row holds, so a reader learns that there are three even
  // when their bytes are left out.
  EXPECT_EQ(without["imageCount"], 3);
  EXPECT_FALSE(without.contains("images"));
  // A product's stock minimum is an integer on the wire, whereas an ingredient's, checked further
  // down, is a real.
  EXPECT_TRUE(without["stockMin"].is_number_integer());

  const Json with = product.toWire(true);
  const std::vector<std::string> keys = wireKeysOf(with);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "code", "unitaryPriceBuy", "unitaryPriceSell", "stock",
                                            "stockMin", "description", "active", "imageCount", "images", "areaId",
                                            "taxId", "categoryId", "createdAt", "updatedAt"}));
  EXPECT_EQ(with["images"], (Json{"YQ==", "YWI=", "/wAQ"}));

  // Without a picture list the count is 0 rather than null, and the images key, when asked for, is
  // null rather than an empty array.
  product.images.reset();
  EXPECT_EQ(product.toWire(false)["imageCount"], 0);
  EXPECT_TRUE(product.toWire(true)["images"].is_null());

  // This ingredient has no pictures but they are asked for, so the images key must still take its
  // place after the count.
  const Json ingredient =
      Ingredient{.id = "i1", .name = "Leche", .stockMin = 1, .unit = UnitType::ml, .createdAt = kWireMay1}.toWire(true);
  EXPECT_EQ(wireKeysOf(ingredient), (std::vector<std::string>{"id", "name", "code", "unitaryPriceBuy", "stock", "stockMin",
                                                          "description", "unit", "imageCount", "images", "createdAt",
                                                          "updatedAt"}));
  EXPECT_TRUE(ingredient["stockMin"].is_number_float());
  EXPECT_EQ(ingredient["unit"], "ml");
}

// The text form is the tree written compactly, whatever the values: texts to
// escape or to mend, reals of every shape, nulls, enumerations, breakdowns, pictures.
template <class Row, class... Images>
void expectTextIsTheTree(const Row& row, Images... includeImages) {
  std::string text = "[";  // appended, not assigned
  // The parameter pack is empty for rows whose writers take no argument and holds one flag for
  // those with pictures. Expanding it in both calls makes sure that text and tree are always built
  // with the same choice.
  row.appendWire(text, includeImages...);
  EXPECT_EQ(text, "[" + compactJson(row.toWire(includeImages...)));
}

TEST(RowWireForm, TextFormIsTheTreeWrittenCompactly) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The name mixes a lone e9 byte, which is not valid UTF-8, with a valid four-byte character, a
  // newline and a control character. Among the reals, 0.1 + 0.2 needs 17 significant digits
  // (0.30000000000000004), 1e21 is large enough to invite an exponent, and -0.0 carries a sign
  // that is easily lost.
  Product product{.id = "p\"1\\",
                  .name = "Caf\xe9 \xf0\x9f\x8d\xb0\n\x01",
                  .unitaryPriceBuy = 0.1 + 0.2,
                  .unitaryPriceSell = 1e21,
                  .stock = -0.0,
                  .stockMin = -7,
                  .active = false,
                  .createdAt = kWireMay1};
  for (const bool includeImages : {false, true}) expectTextIsTheTree(product, includeImages);
  // The second round gives values to fields the first left at their defaults, and replaces the
  // stock with a NaN. A NaN is unequal even to itself, but the comparison is between texts, so it
  // works here too.
  product.images = ImageList(std::vector<Bytes>{{'a'}, {0xff, 0x00, 0x10}});
  product.code = "", product.description = "línea", product.stock = nan, product.updatedAt = kWireMay1;
  for (const bool includeImages : {false, true}) expectTextIsTheTree(product, includeImages);

  Sale sale{.id = "s1", .total = 12.0, .paymentMethod = "cash", .createdAt = kWireMay1, .workingTurnId = "t1"};
  expectTextIsTheTree(sale);
  // The first sale went through without a breakdown; this one has a quote inside a nested name, so
  // escaping is also checked below the top level.
  sale.taxBreakdown = SaleTaxBreakdown{{SaleTaxBreakdownItem{"iva", "I\"VA", 0.16, 1.6}}};
  sale.discountType = "percent", sale.exchangeRate = 36.5, sale.returnedTotal = 1234567.891;
  expectTextIsTheTree(sale);

  expectTextIsTheTree(SaleItem{.id = "i", .saleId = "s", .quantity = 3, .price = 2, .total = 6});
  expectTextIsTheTree(
      Ingredient{.id = "i1", .name = "Leche", .stockMin = 1, .unit = UnitType::ml, .createdAt = kWireMay1}, true);
  expectTextIsTheTree(StockMovement{.id = "m1",
                                    .entityType = StockEntityType::ingredient,
                                    .entityId = "i1",
                                    .movementType = MovementType::in_,
                                    .quantity = 2,
                                    .userId = "u",
                                    .createdAt = kWireMay1});
  expectTextIsTheTree(
      Comanda{.id = "c1", .status = ComandaStatus::enPreparacion, .turnNumber = 7, .priority = 2, .createdAt = kWireMay1});
  expectTextIsTheTree(SaleReturn{.id = "r1", .saleId = "s1", .reason = ReturnReason::customerRequest, .total = 3});
  expectTextIsTheTree(Expense{.id = "e", .paidToUserId = "u2"});
  expectTextIsTheTree(PayrollItem{.id = "pi", .concept_ = PayrollConcept::fixedSalary});
  expectTextIsTheTree(ProductIngredient{"p", "i", 0.5});
  expectTextIsTheTree(PreSale{.id = "p1", .status = PreSaleStatus::active, .createdAt = kWireMay1});
}

// A stored row's wire text, written straight from its result, is what
// appendWire writes of the row fromRow reads from the whole row: also for
// cells stored in another class than their column's, and with the same error.
class StoredRowWireText : public ::testing::Test {
 protected:
  // Members are initialized before the constructor body runs, so the connection is already open
  // here. The test framework builds a new fixture for each test, which therefore starts with empty
  // tables of its own.
  StoredRowWireText() { createAllTables(db_); }

  // Values are bound to the question marks in order. Statements written wholly with literals leave
  // the list out.
  void insert(const std::string& sql, const std::vector<sqlite::SqlValue>& values = {}) {
    sqlite::Statement statement(db_, sql);
    statement.bindAll(values);
    statement.run();
  }

  // What fromRow and appendWire make of the row, or the error on the way.
  template <class Row>
  std::string throughTheRow(std::string_view table, const std::string& id, bool includeImages) {
    // A table name cannot be a bound parameter, so it is joined into the SQL, while the id is
    // bound and may hold quotes, as the first product's does.
    sqlite::Statement statement(db_, "SELECT * FROM " + std::string(table) + " WHERE id = ?");
    statement.bind(1, id);
    const std::vector<sqlite::QueryRow> rows = sqlite::QueryRow::readAll(statement);
    if (rows.size() != 1) return "no row";
    // Only converting and writing the row happen inside the try; an error in preparing or running
    // the query leaves this method and fails the test instead of passing for a result.
    try {
      std::string text;
      const Row row = Row::fromRow(rows.front());
      // The choice is made at compile time: row types whose writer takes a flag receive it, and
      // for the others the flag has no effect.
      if constexpr (requires { row.appendWire(text, includeImages); }) row.appendWire(text, includeImages);
      else row.appendWire(text);
      return text;
    } catch (const std::exception& error) {
      // The text is local to the try block, so anything written before the error is dropped. The
      // prefix keeps an error distinct from a wire text, and the message is kept so that both ways
      // can be compared on it.
      return std::string("error: ") + error.what();
    }
  }

  // The direct way: runs the row type's own select and writes from the statement, without building
  // a Row. Its results have the same three forms as those of throughTheRow, namely a wire text,
  // "no row" or a prefixed error, so the two can be compared as plain strings.
  template <class Row>
  std::string fromTheResult(const std::string& id, bool includeImages) {
    sqlite::Statement statement(db_, Row::kWireSelectById);
    statement.bind(1, id);
    // The step has to come first, as it moves the statement onto the row that the writer then
    // reads.
    if (!statement.step()) return "no row";
    try {
      std::string text;
      if constexpr (requires { Row::appendWireOfResult(text, statement, includeImages); }) {
        Row::appendWireOfResult(text, statement, includeImages);
      } else {
        Row::appendWireOfResult(text, statement);
      }
      return text;
    } catch (const std::exception& error) {
      return std::string("error: ") + error.what();
    }
  }

  template <class Row>
  void expectAlike(std::string_view table, const std::string& id) {
    for (const bool includeImages : {false, true}) {
      const std::string expected = throughTheRow<Row>(table, id, includeImages);
      // Both ways answer "no row" for an unknown id and would then agree, so a mistyped id in a
      // test would go unnoticed without this check.
      EXPECT_NE(expected, "no row") << table << " " << id;
      EXPECT_EQ(fromTheResult<Row>(id, includeImages), expected) << table << " " << id;
    }
  }

  // Lives as long as the fixture. The statements are locals of the methods above, so they are gone
  // before the connection closes.
  sqlite::Connection db_ = sqlite::Connection::openInMemory();
};

TEST_F(StoredRowWireText, IsTheTextOfTheRowReadBack) {
  // The converter produces the stored form of the pictures, so the test does not have to spell out
  // that format.
  const Bytes pictures = ImagesListConverter::toSql(ImageList(std::vector<Bytes>{{'a'}, {0xff, 0x00, 0x10}}));
  // The four bound values are, in order, the id, the name, the description and the pictures; the
  // rest are literals.
  insert("INSERT INTO products (id, name, code, unitary_price_buy, unitary_price_sell, stock, stock_min, description, "
         "active, images, created_at, updated_at) VALUES (?, ?, NULL, 0.30000000000000004, 1e21, -0.0, -7, ?, 0, ?, "
         "1714557600, 1714557601)",
         {"p\"1\\", "Caf\xe9 \xf0\x9f\x8d\xb0\n\x01", "l\xc3\xadnea", pictures});
  // Cells of another class than their column's: a real stock minimum and
  // creation time, a number as a name; a real quantity below.
  insert("INSERT INTO products (id, name, unitary_price_sell, stock, stock_min, active, created_at) "
         "VALUES ('p2', 42, 3, 5, 2.75, 1, 1714557600.9)");
  // The breakdown is stored as JSON text. The quote in its name is escaped twice: the source's
  // three backslashes and quote reach the database as one backslash and a quote, which JSON reads
  // as I"VA.
  insert("INSERT INTO sales (id, subtotal, tax_rate, tax_amount, total, payment_method, amount_paid, change, "
         "tax_breakdown, created_at, working_turn_id) VALUES ('s1', 10, 16, 1.6, 11.6, 'cash', 20, 8.4, "
         "'{\"items\":[{\"taxId\":\"iva\",\"name\":\"I\\\"VA\",\"rate\":16.0,\"amount\":1.6}]}', 1714557600, 't')");
  // The counterpart without a breakdown, with zeros for the tax, the change and the creation time.
  insert("INSERT INTO sales (id, subtotal, tax_rate, tax_amount, total, payment_method, amount_paid, change, "
         "created_at, working_turn_id) VALUES ('s2', 1, 0, 0, 1, 'card', 1, 0, 0, 't')");
  // Quantity is an integer on the wire but holds 2.5 here; whatever the row way makes of it, the
  // direct way has to make the same.
  insert("INSERT INTO sale_items (id, sale_id, product_id, quantity, price, total) VALUES ('i1', 's1', NULL, 2.5, 2, "
         "5.0)");
  insert("INSERT INTO pre_sales (id, cart_instance_id, status, created_at) VALUES ('ps1', NULL, 'paid', 1714557600)");
  insert("INSERT INTO stock_movements (id, entity_type, entity_id, movement_type, quantity, user_id, created_at) "
         "VALUES ('m1', 'ingredient', 'i1', 'in_', 2, 'u', 1714557600)");

  expectAlike<Product>("products", "p\"1\\");
  expectAlike<Product>("products", "p2");
  expectAlike<Sale>("sales", "s1");
  expectAlike<Sale>("sales", "s2");
  expectAlike<SaleItem>("sale_items", "i1");
  expectAlike<PreSale>("pre_sales", "ps1");
  expectAlike<StockMovement>("stock_movements", "m1");
  // An id that is not stored must end in "no row", not in an error or an empty text.
  EXPECT_EQ(fromTheResult<SaleItem>("none", false), "no row");
}

TEST_F(StoredRowWireText, FailsAsTheRowReadBackFails) {
  // Text where a number belongs, an enumeration no one knows.
  insert("INSERT INTO sale_items (id, sale_id, quantity, price, total) VALUES ('i1', 's', 'two', 2, 4)");
  insert("INSERT INTO pre_sales (id, status, created_at) VALUES ('ps1', 'lost', 0)");

  const std::string quantity = throughTheRow<SaleItem>("sale_items", "i1", false);
  // The full message is pinned, including table and column, so that the comparison below also
  // demands that the direct way names the same place.
  EXPECT_EQ(quantity, "error: Not an integer in sale_items.quantity");
  EXPECT_EQ(fromTheResult<SaleItem>("i1", false), quantity);
  const std::string status = throughTheRow<PreSale>("pre_sales", "ps1", false);
  // Without this check the comparison below would also hold if both ways accepted the unknown
  // status and wrote the same text.
  EXPECT_TRUE(status.starts_with("error: ")) << status;
  EXPECT_EQ(fromTheResult<PreSale>("ps1", false), status);
}

}  // namespace
}  // namespace tarvex
