// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "data/tables/pre_sales.h"
#include "data/tables/sale_items.h"
#include "data/tables/sales.h"

namespace tarvex {
namespace {

using Json = nlohmann::ordered_json;

// Checks how row structs are read from JSON, written back, printed and compared, with no database
// involved. Most tests begin with a JSON document that is valid as a whole and change a single
// key, so a refusal can be traced to that key. SaleItem covers the type rules for numbers, texts
// and nulls, PreSale covers date-times and status names, and Sale covers the text form and
// equality. DateTime parsing is tested on its own, because the row tests rely on it.
Json saleItemJson() {
  return Json::parse(R"({"id": "i1", "saleId": "s1", "productId": null, "quantity": 2, "price": 5, "total": 10.0,
                         "discountType": null, "discountValue": 0.0, "discountAmount": 0.0, "returnedQuantity": 0})");
}

struct JsonCase {
  const char* name;
  const char* key;
  Json value;
  // True when fromJson must accept the value, false when it must throw std::invalid_argument.
  bool reads;
};

class SaleItemJson : public ::testing::TestWithParam<JsonCase> {};

TEST_P(SaleItemJson, KeepsTheTypeRules) {
  Json json = saleItemJson();
  json[GetParam().key] = GetParam().value;
  if (GetParam().reads) {
    EXPECT_NO_THROW(SaleItem::fromJson(json));
  } else {
    EXPECT_THROW(SaleItem::fromJson(json), std::invalid_argument);
  }
}

// Widening goes one way: the integer 5 is accepted for the real price, but the real 5.0 is refused
// for the integer quantity even though it has no fraction.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaleItemJson,
    ::testing::Values(JsonCase{"IntegerForARealWidens", "price", 5, true},
                      JsonCase{"RealForAnIntegerFails", "quantity", 5.0, false},
                      JsonCase{"TextForARealFails", "price", "5", false},
                      JsonCase{"NullInANonNullableFails", "saleId", nullptr, false},
                      JsonCase{"NumberForATextFails", "productId", 3, false},
                      JsonCase{"NullInANullableReads", "productId", nullptr, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RowJson, WritesEveryKeyInColumnOrderWithRealsAsReals) {
  const SaleItem item = SaleItem::fromJson(saleItemJson());
  EXPECT_EQ(item.price, 5.0);
  // Comparing the dumped text pins both key order and number form: price came in as 5 and must go
  // out as 5.0, while quantity stays 2. This needs ordered_json, since the default json type sorts
  // its keys.
  EXPECT_EQ(item.toJson().dump(),
            R"({"id":"i1","saleId":"s1","productId":null,"quantity":2,"price":5.0,"total":10.0,)"
            R"("discountType":null,"discountValue":0.0,"discountAmount":0.0,"returnedQuantity":0})");
  Json missing = saleItemJson();
  // A missing key is not treated as null or zero; it is refused.
  missing.erase("quantity");
  EXPECT_THROW(SaleItem::fromJson(missing), std::invalid_argument);
  Json extra = saleItemJson();
  extra["imageCount"] = 3;  // keys of no column are ignored
  EXPECT_EQ(SaleItem::fromJson(extra), item);
}

TEST(RowJson, DateTimesAreMillisecondsOrIsoText) {
  // Both values name one instant: 1714557600000 ms is 2024-05-01 10:00 UTC. The number is read as
  // local time, the text ending in Z as UTC.
  Json json = Json::parse(R"({"id": "p1", "cartInstanceId": null, "saleId": null, "status": "active",
                              "createdAt": 1714557600000, "updatedAt": "2024-05-01T10:00:00.000Z"})");
  const PreSale fromMillis = PreSale::fromJson(json);
  EXPECT_FALSE(fromMillis.createdAt.isUtc());
  ASSERT_TRUE(fromMillis.updatedAt.has_value());
  EXPECT_TRUE(fromMillis.updatedAt->isUtc());
  EXPECT_TRUE(fromMillis.createdAt.isSameInstant(*fromMillis.updatedAt));
  EXPECT_NE(fromMillis.createdAt, *fromMillis.updatedAt);  // same instant, other holding

  json["updatedAt"] = "yesterday";
  EXPECT_ANY_THROW(PreSale::fromJson(json));
  json["updatedAt"] = nullptr;
  json["status"] = "Active";
  EXPECT_THROW(PreSale::fromJson(json), std::invalid_argument);  // names are exact
  json["status"] = "paid";
  EXPECT_EQ(PreSale::fromJson(json).toJson()["createdAt"].get<std::int64_t>(), 1714557600000);
}

struct IsoCase {
  const char* text;
  std::int64_t utcMicros;  // for texts with a zone
  bool utc;
};

TEST(RowJson, IsoTextsParse) {
  // An offset is subtracted to reach UTC: 10:00:00.5+02:00 is 08:00:00.5Z, and 10:00-01:30 is
  // 11:30Z. A seventh fraction digit is cut off, not rounded.
  const IsoCase cases[] = {
      {"2024-05-01T10:00:00Z", 1714557600000000, true},
      {"2024-05-01 10:00:00.5+02:00", 1714550400500000, true},
      {"20240501T1000-0130", 1714563000000000, true},
      {"2024-05-01T10:00:00.1234567z", 1714557600123456, true},
  };
  for (const IsoCase& c : cases) {
    const DateTime parsed = DateTime::parse(c.text);
    EXPECT_EQ(parsed.microsecondsSinceEpoch(), c.utcMicros) << c.text;
    EXPECT_EQ(parsed.isUtc(), c.utc) << c.text;
  }
  EXPECT_FALSE(DateTime::parse("2024-05-01").isUtc());
  EXPECT_EQ(DateTime::parse("2024-05-01T10:00").toString(), "2024-05-01 10:00:00.000");
  // Milliseconds round down, not toward zero: plain integer division of -1 by 1000 would give 0.
  EXPECT_EQ(DateTime::fromMicroseconds(-1, true).millisecondsSinceEpoch(), -1);
  EXPECT_EQ(DateTime::fromMicroseconds(1714557600123456, true).toString(), "2024-05-01 10:00:00.123456Z");
  for (const char* bad : {"", "2024-13-01", "2024/05/01", "2024-05-01T10:00Zextra"}) {
    EXPECT_THROW(DateTime::parse(bad), std::invalid_argument) << bad;
  }
}

TEST(RowTextForm, NamesTheTypeAndEveryField) {
  Sale sale;
  sale.id = "s1";
  sale.total = 10;
  sale.taxBreakdown = SaleTaxBreakdown{{{"t", "IVA", 16, 1.6}}};
  const std::string text = sale.toString();
  EXPECT_TRUE(text.starts_with("Sale(id: s1, subtotal: 0.0, discount: 0.0, discountType: null,")) << text;
  EXPECT_TRUE(text.ends_with(
      "taxBreakdown: SaleTaxBreakdown(items: [SaleTaxBreakdownItem(taxId: t, name: IVA, rate: 16.0, amount: 1.6)]))"))
      << text;
  // A column given as null prints Value(null), while one never given prints Value.absent(), so the
  // two states stay distinguishable.
  const std::string companion = SaleItemsCompanion{.productId = std::nullopt, .quantity = std::int64_t{2}}.toString();
  EXPECT_EQ(companion,
            "SaleItemsCompanion(id: Value.absent(), saleId: Value.absent(), productId: Value(null), quantity: Value(2), "
            "price: Value.absent(), total: Value.absent(), discountType: Value.absent(), discountValue: Value.absent(), "
            "discountAmount: Value.absent(), returnedQuantity: Value.absent(), rowid: Value.absent())");
}

TEST(RowEquality, RealsNumericallyAndNanNever) {
  Sale a;
  a.total = 0.0;
  Sale b = a;
  b.total = -0.0;
  EXPECT_EQ(a, b);
  // 0.0 and -0.0 have different bits, so a hash over raw bits would break the rule that equal rows
  // hash alike.
  EXPECT_EQ(a.hash(), b.hash());
  a.total = std::nan("");
  EXPECT_EQ(a, a);  // the very same row
  // The copy holds the same NaN but is another object, so the fields are compared and NaN equals
  // nothing.
  const Sale copy = a;
  EXPECT_NE(a, copy);
}

}  // namespace
}  // namespace tarvex
