// SPDX-License-Identifier: MIT
// Row JSON of the catalog, finance and administration rows: keys in column
// order, date-times as milliseconds, the reader's strict kinds, and which
// row types have a reader at all.
#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>

#include "data/tables/audit_logs.h"
#include "data/tables/app_settings.h"
#include "data/tables/areas.h"
#include "data/tables/employee_payroll_config.h"
#include "data/tables/ingredients.h"
#include "data/tables/payroll_items.h"
#include "data/tables/payroll_runs.h"
#include "data/tables/product_categories.h"
#include "data/tables/expense_categories.h"
#include "data/tables/product_ingredients.h"
#include "data/tables/products.h"
#include "data/tables/protected_mutation_receipts.h"
#include "data/tables/stock_movements.h"
#include "data/tables/sync_logs.h"
#include "data/tables/user_areas.h"
#include "data/tables/users.h"

namespace tarvex {
namespace {

using Json = nlohmann::ordered_json;

// Turns a missing reader into a value that a test can check. Row is a template parameter, so a
// type without fromJson makes the concept false; naming the missing function directly in a test
// would stop the compilation instead.
template <class Row>
concept HasJsonReader = requires(const Json& json) { Row::fromJson(json); };

// A complete product that the reader accepts, from which the tests derive their variants. The
// whole-number 3 for unitaryPriceSell and stock is deliberate input: both are real columns, and a
// test below relies on them being read as 3.0.
Json productJson() {
  return Json{{"id", "p1"},          {"name", "Latte"},     {"code", nullptr},        {"unitaryPriceBuy", 1.5},
              {"unitaryPriceSell", 3}, {"stock", 3},         {"stockMin", 2},          {"description", nullptr},
              {"images", nullptr},    {"areaId", nullptr},   {"taxId", nullptr},       {"categoryId", nullptr},
              {"active", true},       {"createdAt", 1000},   {"updatedAt", nullptr}};
}

// Takes the object by value, so a change never reaches another test's row. An existing key keeps
// its place and only its value is replaced; a new key goes to the end.
Json with(Json json, const char* key, Json value) {
  json[key] = std::move(value);
  return json;
}

TEST(CatalogRowJson, AreaRoundTripsWithItsKeysInColumnOrder) {
  const Json json = Json::parse(
      R"({"id":"a1","name":"Cocina","description":null,"iconCode":null,"colorValue":null,)"
      R"("active":true,"createdAt":0,"updatedAt":null})");
  const Area area = Area::fromJson(json);
  EXPECT_EQ(area.createdAt, DateTime::fromMilliseconds(0));
  EXPECT_FALSE(area.createdAt.isUtc());
  // The dumped texts are compared because ordered_json keeps keys in the order of insertion, so a
  // writer that emitted the same fields in another order would fail.
  EXPECT_EQ(area.toJson().dump(), json.dump());
}

TEST(CatalogRowJson, DateTimesReadFromMillisecondsOrIsoText) {
  // Text without a zone is read as local time. The check on toString holds in whatever time zone
  // the test runs, because the wall-clock time is kept as written.
  const Product local = Product::fromJson(with(productJson(), "createdAt", "2024-05-01T10:00:00.000"));
  EXPECT_FALSE(local.createdAt.isUtc());
  EXPECT_EQ(local.createdAt.toString(), "2024-05-01 10:00:00.000");

  // The trailing Z marks the value as UTC, so the milliseconds can be checked against a fixed
  // number, which the local text above would not allow.
  const Product utc = Product::fromJson(with(productJson(), "createdAt", "2024-05-01T10:00:00.000Z"));
  EXPECT_TRUE(utc.createdAt.isUtc());
  EXPECT_EQ(utc.toJson()["createdAt"], 1714557600000);

  // The same instant as milliseconds reads as local time: a different row.
  const Product fromMillis = Product::fromJson(with(productJson(), "createdAt", 1714557600000));
  EXPECT_TRUE(fromMillis.createdAt.isSameInstant(utc.createdAt));
  // Row equality takes in the UTC mark of a date-time, not just its instant, so a row written with
  // toJson and read back can differ from a UTC original.
  EXPECT_NE(fromMillis, utc);

  Product beforeEpoch = fromMillis;
  // One microsecond before the epoch must be written as -1 ms: the conversion rounds down. Plain
  // integer division would cut -1 / 1000 to 0 and move the time to the epoch.
  beforeEpoch.createdAt = DateTime::fromMicroseconds(-1, true);
  EXPECT_EQ(beforeEpoch.toJson()["createdAt"], -1);
}

TEST(CatalogRowJson, ReaderTakesOnlyTheKindOfEachColumn) {
  // An integer is accepted where the column is real; the reverse does not hold, as the stockMin
  // line shows with 3.0, refused despite its whole value.
  EXPECT_EQ(Product::fromJson(productJson()).stock, 3.0);
  EXPECT_EQ(Product::fromJson(productJson()).unitaryPriceSell, 3.0);
  EXPECT_ANY_THROW(Product::fromJson(with(productJson(), "stockMin", 3.0)));  // products.stock_min is an integer
  EXPECT_ANY_THROW(Product::fromJson(with(productJson(), "active", 1)));
  EXPECT_ANY_THROW(Product::fromJson(with(productJson(), "name", 5)));
  EXPECT_ANY_THROW(Product::fromJson(with(productJson(), "stock", "3")));
  EXPECT_ANY_THROW(Product::fromJson(with(productJson(), "createdAt", "yesterday")));
  // A null is refused because this column is not nullable; updatedAt, null in the same base row,
  // is read without complaint.
  EXPECT_ANY_THROW(Product::fromJson(with(productJson(), "createdAt", nullptr)));
  // Even an empty array is refused, although toJson writes one for an empty image list. Only null
  // is shown to be read for this key.
  EXPECT_ANY_THROW(Product::fromJson(with(productJson(), "images", Json::array())));

  const Json ingredient = Json::parse(
      R"({"id":"i1","name":"Leche","unitaryPriceBuy":1,"stock":2,"stockMin":3,"unit":"l","createdAt":0})");
  EXPECT_EQ(Ingredient::fromJson(ingredient).stockMin, 3.0);  // ingredients.stock_min is a real
  EXPECT_EQ(Ingredient::fromJson(ingredient).unit, UnitType::l);
}

TEST(CatalogRowJson, ReaderIgnoresKeysOfNoColumn) {
  Json json = productJson();
  // Neither key belongs to a product column, and the row must come out equal to one read without
  // them.
  json["imageCount"] = 2;
  json["modules"] = Json::array({"pos"});
  EXPECT_EQ(Product::fromJson(json), Product::fromJson(productJson()));
}

TEST(CatalogRowJson, UserNeedsAPasswordEvenAnEmptyOne) {
  Json json = Json::parse(R"({"id":"u1","name":"ana","role":"admin","createdAt":0})");
  // Without the key the read fails rather than falling back to an empty password; an empty text
  // that is really there is accepted.
  EXPECT_ANY_THROW(User::fromJson(json));
  json["password"] = "";
  const User user = User::fromJson(json);
  EXPECT_EQ(user.password, "");
  EXPECT_EQ(user.toJson()["password"], "");  // the row JSON carries it like any column
}

// The trailing underscore belongs to the JSON form of this member: "in_" is read, "in" is refused.
TEST(CatalogRowJson, MembersAreReadByTheirExactName) {
  Json movement = Json::parse(
      R"({"id":"m1","entityType":"product","entityId":"p1","movementType":"in","quantity":2,)"
      R"("userId":"u1","createdAt":0})");
  // A try block is used instead of EXPECT_THROW because the message is checked too. An exception
  // of another type is not caught here and fails the test.
  try {
    StockMovement::fromJson(movement);
    // Without this line a reader that accepted "in" would let the test pass, since the catch block
    // would never run.
    FAIL() << "read a movement type named \"in\"";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "No enum value with that name");
  }
  movement["movementType"] = "in_";
  EXPECT_EQ(StockMovement::fromJson(movement).movementType, MovementType::in_);
}

// An absent key and a null one both read as no role, but a text has to match a member exactly,
// including its case: "Admin" throws, it does not become nullopt.
TEST(CatalogRowJson, AuditRoleMayBeAbsentButNotMisspelt) {
  Json entry = Json::parse(R"({"id":"l1","action":"login","entityType":"auth","createdAt":0})");
  EXPECT_EQ(AuditLog::fromJson(entry).userRole, std::nullopt);
  entry["userRole"] = nullptr;
  const AuditLog withoutRole = AuditLog::fromJson(entry);
  EXPECT_EQ(withoutRole.userRole, std::nullopt);
  EXPECT_TRUE(withoutRole.toJson()["userRole"].is_null());
  entry["userRole"] = "Admin";
  EXPECT_THROW(AuditLog::fromJson(entry), std::invalid_argument);
  entry["userRole"] = "areaWorker";
  EXPECT_EQ(AuditLog::fromJson(entry).userRole, UserRole::areaWorker);
}

// No list and an empty list stay distinct in the JSON: null for the first, [] for the second. A
// single image of the bytes 0 and 255 gives [[0,255]], with the bytes as unsigned numbers.
TEST(CatalogRowJson, ImagesWriteAsByteArraysOrNull) {
  Product product = Product::fromJson(productJson());
  EXPECT_TRUE(product.toJson()["images"].is_null());
  product.images = ImageList(std::vector<Bytes>{});
  EXPECT_EQ(product.toJson()["images"], Json::array());
  product.images = ImageList(std::vector<Bytes>{{0, 255}});
  EXPECT_EQ(product.toJson()["images"].dump(), "[[0,255]]");
}

TEST(CatalogRowJson, KeysAreTheFieldNamesInColumnOrder) {
  const ProductIngredient line{.productId = "p", .ingredientId = "i", .quantity = 0.25};
  EXPECT_EQ(line.toJson().dump(), R"({"productId":"p","ingredientId":"i","quantity":0.25})");

  // The optional fields not set here, entityId, userId and connectionId, must appear as null
  // rather than be left out, and two seconds become 2000.
  const SyncLog change{.id = 7, .commandType = "create", .opType = "create", .entityType = "product",
                       .payload = "{}", .createdAt = DateTime::fromSeconds(2)};
  EXPECT_EQ(change.toJson().dump(),
            R"({"id":7,"commandType":"create","opType":"create","entityType":"product","entityId":null,)"
            R"("payload":"{}","userId":null,"connectionId":null,"createdAt":2000})");

  const ProductCategory category{.id = "c", .name = "Bebidas", .createdAt = DateTime::fromSeconds(1)};
  const ExpenseCategory expenseCategory{.id = "c", .name = "Bebidas", .createdAt = DateTime::fromSeconds(1)};
  // The two types have the same columns, so equal values must give equal JSON.
  EXPECT_EQ(category.toJson(), expenseCategory.toJson());
}

// A row type that gains a reader has to be moved to the true side here. User and AuditLog show
// that the concept can hold, so the false results are not due to a requirement no type could meet.
TEST(CatalogRowJson, SevenRowTypesHaveTheWriterOnly) {
  EXPECT_FALSE(HasJsonReader<AppSetting>);
  EXPECT_FALSE(HasJsonReader<UserArea>);
  EXPECT_FALSE(HasJsonReader<SyncLog>);
  EXPECT_FALSE(HasJsonReader<EmployeePayrollConfigData>);
  EXPECT_FALSE(HasJsonReader<PayrollRun>);
  EXPECT_FALSE(HasJsonReader<PayrollItem>);
  EXPECT_FALSE(HasJsonReader<ProtectedMutationReceipt>);
  EXPECT_TRUE(HasJsonReader<User>);
  EXPECT_TRUE(HasJsonReader<AuditLog>);
}

}  // namespace
}  // namespace tarvex
