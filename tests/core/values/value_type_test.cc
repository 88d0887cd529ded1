// SPDX-License-Identifier: MIT
#include "core/values/value_type.h"

#include <gtest/gtest.h>

#include <unordered_set>

namespace sample {
// Exercises the value-type helpers through a small sample struct whose field table drives its
// text, JSON and hash forms. The sample type covers text, integer, real, optional, enum and list
// fields, so one round trip passes through each kind of conversion. Further tests apply the same
// text and hash functions to raw JSON, and to a column wrapper that tells a value not given from
// one given as null.
enum class Kind { product, ingredient };
inline std::string_view enumName(Kind k) { return k == Kind::product ? "product" : "ingredient"; }
// The unnamed pointer carries no data; it only lets overload resolution pick the reader by enum
// type. An unknown name throws std::invalid_argument, the type the JSON tests expect for
// "dessert".
inline Kind enumFromName(std::string_view name, Kind*) {
  if (name == "product") return Kind::product;
  if (name == "ingredient") return Kind::ingredient;
  throw std::invalid_argument("No enum value with that name");
}

struct Line {
  std::string name;
  std::int64_t quantity = 0;
  double price = 0;
  std::optional<std::string> note;
  Kind kind = Kind::product;
  std::vector<std::string> tags;

  // Memberwise comparison, so a price of 0.0 equals one of -0.0 and the hash has to agree with
  // that.
  bool operator==(const Line&) const = default;
  static constexpr std::string_view typeName = "Line";
  // The order here is the order of the text form and of the JSON keys, both compared literally
  // below; moving an entry changes both.
  static constexpr auto fields =
      std::tuple{tarvex::field("name", &Line::name), tarvex::field("quantity", &Line::quantity),
                 tarvex::field("price", &Line::price),       tarvex::field("note", &Line::note),
                 tarvex::field("kind", &Line::kind),         tarvex::field("tags", &Line::tags)};
};
}  // namespace sample
// Provides the std::hash<Line> that the tests call directly and that std::unordered_set<Line>
// needs.
TARVEX_VALUE_HASH(sample::Line)

namespace tarvex {
namespace {

using sample::Kind;
using sample::Line;

Line coffee() { return Line{"Café", 2, 1.5, std::nullopt, Kind::product, {"hot"}}; }

TEST(ValueType, TextFormNamesEveryFieldInOrder) {
  EXPECT_EQ(valueText(coffee()), "Line(name: Café, quantity: 2, price: 1.5, note: null, kind: product, tags: [hot])");
}

TEST(ValueType, EqualValuesHashAlike) {
  Line a = coffee();
  Line b = coffee();
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::hash<Line>{}(a), std::hash<Line>{}(b));
  // 0.0 and -0.0 are equal but differ in their sign bit, so a hash taken over the raw bits would
  // break the rule that equal values hash alike.
  b.price = -0.0;
  a.price = 0.0;
  EXPECT_EQ(a, b);
  EXPECT_EQ(std::hash<Line>{}(a), std::hash<Line>{}(b));
  std::unordered_set<Line> set{coffee(), coffee()};
  Line other = coffee();
  other.note = "sin azúcar";
  set.insert(other);
  // The two equal coffees collapse into one entry, and the one with a note adds the second.
  EXPECT_EQ(set.size(), 2u);
}

TEST(ValueType, JsonRoundTripKeepsKeyOrderAndRealFraction) {
  Line line = coffee();
  // A whole-number real must keep its ".0" in the JSON, or it would read back as an integer kind.
  line.price = 16.0;
  Json json = toJson(line);
  EXPECT_EQ(json.dump(),
            R"({"name":"Café","quantity":2,"price":16.0,"note":null,"kind":"product","tags":["hot"]})");
  EXPECT_EQ(fromJson<Line>(json), line);
}

TEST(ValueType, JsonReadingIsStrictAboutKinds) {
  // A real field accepts an integer; a missing optional reads as null.
  Line widened = fromJson<Line>(Json::parse(R"({"name":"x","quantity":1,"price":5,"kind":"ingredient","tags":[]})"));
  EXPECT_EQ(widened.price, 5.0);
  EXPECT_FALSE(widened.note);
  EXPECT_EQ(widened.kind, Kind::ingredient);

  const char* bad[] = {
      R"({"name":"x","quantity":1.0,"price":5,"kind":"product","tags":[]})",   // integer given as 5.0
      R"({"quantity":1,"price":5,"kind":"product","tags":[]})",                 // required field missing
      R"({"name":3,"quantity":1,"price":5,"kind":"product","tags":[]})",        // text given as number
      R"({"name":"x","quantity":1,"price":5,"kind":"dessert","tags":[]})",      // unknown member
      R"([1,2])",                                                                 // not an object
  };
  for (const char* text : bad) EXPECT_THROW(fromJson<Line>(Json::parse(text)), std::invalid_argument) << text;
  // The loop above already proves that this text throws, so only the message is checked here: it
  // names the type, the field, the kind wanted and the value found.
  try {
    fromJson<Line>(Json::parse(bad[0]));
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "Line.quantity: expected an integer, got 1.0");
  }
}

TEST(ValueType, JsonValuesPrintAndHashByContent) {
  const Json row = Json::parse(R"({"name":"Café","price":16.0,"stock":2,"tags":["a",null,true],"note":{}})");
  EXPECT_EQ(jsonText(row), "{name: Café, price: 16.0, stock: 2, tags: [a, null, true], note: {}}");
  EXPECT_EQ(valueText(std::optional<Json>(row)), jsonText(row));

  // Numbers compare by value, so 2 and 2.0 must hash alike; key order counts.
  const Json sameByValue = Json::parse(R"({"name":"Café","price":16,"stock":2.0,"tags":["a",null,true],"note":{}})");
  ASSERT_EQ(row, sameByValue);
  EXPECT_EQ(valueHash(row), valueHash(sameByValue));
  const Json reordered = Json::parse(R"({"price":16.0,"name":"Café","stock":2,"tags":["a",null,true],"note":{}})");
  EXPECT_NE(row, reordered);
  EXPECT_NE(valueHash(row), valueHash(reordered));
  // Both hold the same single number, so the hash must take in the nesting as well as the leaves.
  EXPECT_NE(valueHash(Json::parse(R"({"a":[1]})")), valueHash(Json::parse(R"({"a":[[1]]})")));
}

TEST(ColumnValue, AbsentKeepsGivenReplacesGivenNullClears) {
  std::optional<std::string> note = "old";
  ColumnValue<std::optional<std::string>> absent;
  ColumnValue<std::optional<std::string>> given = "new";
  // Built from nullopt, this one is present and holds null, whereas the default-constructed one
  // holds nothing; valueOr keeps the old note only for the latter.
  ColumnValue<std::optional<std::string>> cleared = std::nullopt;
  EXPECT_EQ(absent.valueOr(note), "old");
  EXPECT_EQ(given.valueOr(note), "new");
  EXPECT_EQ(cleared.valueOr(note), std::nullopt);
  EXPECT_FALSE(absent.present());
  EXPECT_TRUE(cleared.present());
  EXPECT_THROW(absent.value(), std::logic_error);

  std::int64_t quantity = 3;
  ColumnValue<std::int64_t>{}.applyTo(quantity);
  EXPECT_EQ(quantity, 3);
  ColumnValue<std::int64_t>{7}.applyTo(quantity);
  EXPECT_EQ(quantity, 7);

  EXPECT_NE(absent, cleared);
  EXPECT_EQ(cleared, ColumnValue<std::optional<std::string>>(std::nullopt));
  EXPECT_NE(valueHash(absent), valueHash(cleared));
  EXPECT_EQ(valueText(given), "Value(new)");
  EXPECT_EQ(valueText(absent), "Value.absent()");
}

}  // namespace
}  // namespace tarvex
