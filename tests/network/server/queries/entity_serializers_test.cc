// SPDX-License-Identifier: MIT
#include "network/server/queries/entity_serializers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/local_time.h"

namespace tarvex {
namespace {

using testing::localTime;

std::vector<std::string> keysOf(const Json& json) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : json.items()) keys.push_back(key);
  return keys;
}

const DateTime kMay1 = localTime(2024, 5, 1, 10, 0, 0);

TEST(EntitySerializers, SaleKeepsItsKeyOrderNullsAndTheBreakdownAsAnObject) {
  Sale sale{.id = "s1", .total = 12.0, .paymentMethod = "cash", .createdAt = kMay1, .workingTurnId = "t1"};
  Json json = saleToJson(sale);
  EXPECT_EQ(keysOf(json), (std::vector<std::string>{"id", "subtotal", "discount", "discountType", "discountValue",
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
  json = saleToJson(sale);
  ASSERT_TRUE(json["taxBreakdown"].is_object());
  EXPECT_EQ(json["taxBreakdown"].dump(), R"({"items":[{"taxId":"iva","name":"IVA","rate":0.16,"amount":1.6}]})");
}

TEST(EntitySerializers, ShapesWithTheirOwnRules) {
  // A return writes its total before its creation time.
  const Json saleReturn = saleReturnToJson(SaleReturn{
      .id = "r1", .saleId = "s1", .reason = ReturnReason::customerRequest, .userId = "u", .createdAt = kMay1, .total = 3});
  EXPECT_EQ(keysOf(saleReturn),
            (std::vector<std::string>{"id", "saleId", "reason", "notes", "userId", "total", "createdAt"}));
  EXPECT_EQ(saleReturn["reason"], "customerRequest");

  // Enumerations as stored, "in_" with its underscore.
  const Json movement = stockMovementToJson(StockMovement{.id = "m1",
                                                          .entityType = StockEntityType::ingredient,
                                                          .entityId = "i1",
                                                          .movementType = MovementType::in_,
                                                          .quantity = 2,
                                                          .userId = "u",
                                                          .createdAt = kMay1});
  EXPECT_EQ(movement["movementType"], "in_");
  EXPECT_EQ(movement["entityType"], "ingredient");
  EXPECT_TRUE(movement["reason"].is_null());

  // A missing update time is a null, not a missing key.
  const Json preSale = preSaleToJson(PreSale{.id = "p1", .status = PreSaleStatus::active, .createdAt = kMay1});
  EXPECT_EQ(keysOf(preSale),
            (std::vector<std::string>{"id", "cartInstanceId", "saleId", "status", "createdAt", "updatedAt"}));
  EXPECT_TRUE(preSale["updatedAt"].is_null());

  // Integer fields stay integers.
  const Json comanda = comandaToJson(
      Comanda{.id = "c1", .status = ComandaStatus::enPreparacion, .turnNumber = 7, .priority = 2, .createdAt = kMay1});
  EXPECT_TRUE(comanda["turnNumber"].is_number_integer());
  EXPECT_TRUE(comanda["priority"].is_number_integer());
  EXPECT_EQ(comanda["status"], "enPreparacion");
  const Json line = saleItemToJson(SaleItem{.id = "i", .saleId = "s", .quantity = 3, .price = 2, .total = 6});
  EXPECT_TRUE(line["quantity"].is_number_integer());
  EXPECT_TRUE(line["price"].is_number_float());

  // The expense's paid-to user and the payroll run's update time are not written.
  EXPECT_FALSE(expenseToJson(Expense{.id = "e", .paidToUserId = "u2"}).contains("paidToUserId"));
  EXPECT_FALSE(payrollRunToJson(PayrollRun{.id = "r", .updatedAt = kMay1}).contains("updatedAt"));
  EXPECT_EQ(payrollItemToJson(PayrollItem{.id = "pi", .concept_ = PayrollConcept::fixedSalary})["concept"],
            "fixedSalary");

  // The two kinds of category share one shape.
  EXPECT_EQ(expenseCategoryToJson(ExpenseCategory{"c", "Luz", 5, std::nullopt, kMay1}),
            expenseCategoryToJson(ProductCategory{"c", "Luz", 5, std::nullopt, kMay1}));
  EXPECT_EQ(productIngredientToJson(ProductIngredient{"p", "i", 0.5}).dump(),
            R"({"productId":"p","ingredientId":"i","quantity":0.5})");
}

TEST(EntitySerializers, ImagesOnlyWhenAskedForAndTheirCountAlways) {
  Product product{.id = "p1", .name = "Café", .stockMin = 5, .createdAt = kMay1};
  product.images = ImageList(std::vector<Bytes>{{'a'}, {'a', 'b'}, {0xff, 0x00, 0x10}});

  const Json without = productToJson(product, false);
  EXPECT_EQ(without["imageCount"], 3);
  EXPECT_FALSE(without.contains("images"));
  EXPECT_TRUE(without["stockMin"].is_number_integer());

  const Json with = productToJson(product, true);
  const std::vector<std::string> keys = keysOf(with);
  EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "code", "unitaryPriceBuy", "unitaryPriceSell", "stock",
                                            "stockMin", "description", "active", "imageCount", "images", "areaId",
                                            "taxId", "categoryId", "createdAt", "updatedAt"}));
  EXPECT_EQ(with["images"], (Json{"YQ==", "YWI=", "/wAQ"}));

  product.images.reset();
  EXPECT_EQ(productToJson(product, false)["imageCount"], 0);
  EXPECT_TRUE(productToJson(product, true)["images"].is_null());

  const Json ingredient = ingredientToJson(
      Ingredient{.id = "i1", .name = "Leche", .stockMin = 1, .unit = UnitType::ml, .createdAt = kMay1}, true);
  EXPECT_EQ(keysOf(ingredient), (std::vector<std::string>{"id", "name", "code", "unitaryPriceBuy", "stock", "stockMin",
                                                          "description", "unit", "imageCount", "images", "createdAt",
                                                          "updatedAt"}));
  EXPECT_TRUE(ingredient["stockMin"].is_number_float());
  EXPECT_EQ(ingredient["unit"], "ml");
}

TEST(EntitySerializers, UsersNeverCarryTheirPasswordButTheBackupFormDoes) {
  const User user{.id = "u1", .name = "Ana", .password = "pbkdf2$hash", .role = UserRole::areaWorker, .createdAt = kMay1};
  const Json json = userToJson(user, {TarvexModules::pos, TarvexModules::reports});
  EXPECT_EQ(keysOf(json),
            (std::vector<std::string>{"id", "name", "role", "avatarPath", "modules", "createdAt", "updatedAt"}));
  EXPECT_EQ(json["modules"], (Json{"pos", "reports"}));
  EXPECT_EQ(json["role"], "areaWorker");
  EXPECT_EQ(json.dump().find("pbkdf2"), std::string::npos);
  EXPECT_EQ(userToJson(user, {})["modules"], Json::array());

  const Json backup = backupUserToJson(user, {});
  EXPECT_EQ(keysOf(backup).back(), "password");
  EXPECT_EQ(backup["password"], "pbkdf2$hash");
}

TEST(EntitySerializers, ParseSyncDate) {
  EXPECT_EQ(parseSyncDate(Json(nullptr)), std::nullopt);
  EXPECT_EQ(parseSyncDate(Json(0)), DateTime::fromMilliseconds(0));
  EXPECT_FALSE(parseSyncDate(Json(0))->isUtc());
  EXPECT_EQ(parseSyncDate(Json(1714557600123)), DateTime::fromMilliseconds(1714557600123));
  // The text these functions write reads back as the same local wall-clock time.
  EXPECT_EQ(parseSyncDate(Json(kMay1.toIso8601())), kMay1);
  const std::optional<DateTime> utc = parseSyncDate(Json("2024-05-01T10:00:00.000Z"));
  ASSERT_TRUE(utc);
  EXPECT_TRUE(utc->isUtc());
  EXPECT_EQ(utc->toIso8601(), "2024-05-01T10:00:00.000Z");
  for (const Json& nothing : {Json("not a date"), Json(""), Json(1.5), Json(true), Json::array(), Json::object()}) {
    EXPECT_EQ(parseSyncDate(nothing), std::nullopt) << nothing.dump();
  }
  EXPECT_THROW(parseSyncDate(Json(std::numeric_limits<std::int64_t>::max())), std::out_of_range);
}

}  // namespace
}  // namespace tarvex
