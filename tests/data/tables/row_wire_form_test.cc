// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/values/compact_json.h"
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

std::vector<std::string> wireKeysOf(const Json& json) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  return keys;
}

const DateTime kWireMay1 = localTime(2024, 5, 1, 10, 0, 0);

TEST(RowWireForm, SaleKeepsItsKeyOrderNullsAndTheBreakdownAsAnObject) {
  Sale sale{.id = "s1", .total = 12.0, .paymentMethod = "cash", .createdAt = kWireMay1, .workingTurnId = "t1"};
  Json json = sale.toWire();
  EXPECT_EQ(wireKeysOf(json), (std::vector<std::string>{"id", "subtotal", "discount", "discountType", "discountValue",
                                                    "taxRate", "taxAmount", "taxBreakdown", "total", "paymentMethod",
                                                    "amountPaid", "change", "evidence", "createdAt", "workingTurnId",
                                                    "currencyId", "exchangeRate", "customerId", "servedByUserId",
                                                    "returnedTotal"}));
  EXPECT_TRUE(json["taxBreakdown"].is_null());
  EXPECT_TRUE(json["discountType"].is_null());
  EXPECT_EQ(json["createdAt"], "2024-05-01T10:00:00.000");
  EXPECT_TRUE(json["total"].is_number_float());
  EXPECT_EQ(json.dump().find("\"total\":12.0"), json.dump().find("\"total\""));

  sale.taxBreakdown = SaleTaxBreakdown{{SaleTaxBreakdownItem{"iva", "IVA", 0.16, 1.6}}};
  json = sale.toWire();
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
  const Json line = SaleItem{.id = "i", .saleId = "s", .quantity = 3, .price = 2, .total = 6}.toWire();
  EXPECT_TRUE(line["quantity"].is_number_integer());
  EXPECT_TRUE(line["price"].is_number_float());

  // The expense's paid-to user and the payroll run's update time are not written.
  EXPECT_FALSE((Expense{.id = "e", .paidToUserId = "u2"}.toWire().contains("paidToUserId")));
  EXPECT_FALSE((PayrollRun{.id = "r", .updatedAt = kWireMay1}.toWire().contains("updatedAt")));
  EXPECT_EQ((PayrollItem{.id = "pi", .concept_ = PayrollConcept::fixedSalary}.toWire()["concept"]), "fixedSalary");

  // The two kinds of category share one shape.
  EXPECT_EQ((ExpenseCategory{"c", "Luz", 5, std::nullopt, kWireMay1}.toWire()),
            (ProductCategory{"c", "Luz", 5, std::nullopt, kWireMay1}.toWire()));
  EXPECT_EQ((ProductIngredient{"p", "i", 0.5}.toWire().dump()),
            R"({"productId":"p","ingredientId":"i","quantity":0.5})");
}

TEST(RowWireForm, ImagesOnlyWhenAskedForAndTheirCountAlways) {
  Product product{.id = "p1", .name = "Café", .stockMin = 5, .createdAt = kWireMay1};
  product.images = ImageList(std::vector<Bytes>{{'a'}, {'a', 'b'}, {0xff, 0x00, 0x10}});

  const Json without = product.toWire(false);
  EXPECT_EQ(without["imageCount"], 3);
  EXPECT_FALSE(without.contains("images"));
  EXPECT_TRUE(without["stockMin"].is_number_integer());

  const Json with = product.toWire(true);
  const std::vector<std::string> keys = wireKeysOf(with);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "code", "unitaryPriceBuy", "unitaryPriceSell", "stock",
                                            "stockMin", "description", "active", "imageCount", "images", "areaId",
                                            "taxId", "categoryId", "createdAt", "updatedAt"}));
  EXPECT_EQ(with["images"], (Json{"YQ==", "YWI=", "/wAQ"}));

  product.images.reset();
  EXPECT_EQ(product.toWire(false)["imageCount"], 0);
  EXPECT_TRUE(product.toWire(true)["images"].is_null());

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
  row.appendWire(text, includeImages...);
  EXPECT_EQ(text, "[" + compactJson(row.toWire(includeImages...)));
}

TEST(RowWireForm, TextFormIsTheTreeWrittenCompactly) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Product product{.id = "p\"1\\",
                  .name = "Caf\xe9 \xf0\x9f\x8d\xb0\n\x01",
                  .unitaryPriceBuy = 0.1 + 0.2,
                  .unitaryPriceSell = 1e21,
                  .stock = -0.0,
                  .stockMin = -7,
                  .active = false,
                  .createdAt = kWireMay1};
  for (const bool includeImages : {false, true}) expectTextIsTheTree(product, includeImages);
  product.images = ImageList(std::vector<Bytes>{{'a'}, {0xff, 0x00, 0x10}});
  product.code = "", product.description = "línea", product.stock = nan, product.updatedAt = kWireMay1;
  for (const bool includeImages : {false, true}) expectTextIsTheTree(product, includeImages);

  Sale sale{.id = "s1", .total = 12.0, .paymentMethod = "cash", .createdAt = kWireMay1, .workingTurnId = "t1"};
  expectTextIsTheTree(sale);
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

}  // namespace
}  // namespace tarvex
