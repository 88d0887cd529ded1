// SPDX-License-Identifier: MIT
// How live queries read their parameters: absent and null alike, a wrong
// kind fails, an enumeration that does not parse drops its filter.
#include <gtest/gtest.h>

#include "data/enums/merma_reason.h"
#include "data/enums/movement_type.h"
#include "network/server/queries/query_params.h"
#include "support/failure_of.h"

namespace tarvex {
namespace {

using namespace query_params;
using testing::failureOf;

// Reads parameters of each kind from one JSON object and checks the values and the exact error
// texts. Absent and null both give the reader's empty value: an empty text, no value, an empty
// list or the default passed in. A value of another kind throws, with the parameter's name and the
// kind found.
TEST(QueryParams, EachKindReadsItsValueAndRefusesOthers) {
  const Json params = Json::parse(R"({"t":"x","n":7.9,"neg":-2.5,"f":true,"l":["a","b"],"d":"2026-01-02T10:00:00",
                                      "nul":null,"bad":"yesterday","num":5,"mixed":["a",1]})");
  EXPECT_EQ(text(params, "t"), "x");
  EXPECT_EQ(text(params, "missing"), "");
  EXPECT_EQ(optionalText(params, "nul"), std::nullopt);
  // The fraction is cut off towards zero: 7.9 gives 7, and -2.5 gives -2 rather than -3.
  EXPECT_EQ(number(params, "n", 0), 7);
  EXPECT_EQ(number(params, "neg", 0), -2);
  EXPECT_EQ(number(params, "nul", 50), 50);
  EXPECT_EQ(flag(params, "f"), true);
  EXPECT_EQ(flag(params, "missing"), std::nullopt);
  EXPECT_EQ(textList(params, "l"), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(textList(params, "nul").empty());
  EXPECT_EQ(date(params, "d"), DateTime::parse("2026-01-02T10:00:00"));
  EXPECT_EQ(date(params, "nul"), std::nullopt);

  EXPECT_EQ(failureOf([&] { text(params, "num"); }), "\"num\" must be a text, not number");
  EXPECT_EQ(failureOf([&] { date(params, "num"); }), "\"num\" must be a date text, not number");
  // The kind is right but the text is no date, so the message differs and quotes the value.
  EXPECT_EQ(failureOf([&] { date(params, "bad"); }), "\"bad\" is not a date: yesterday");
  EXPECT_EQ(failureOf([&] { flag(params, "t"); }), "\"t\" must be a boolean, not string");
  EXPECT_EQ(failureOf([&] { number(params, "t", 0); }), "\"t\" must be a number, not string");
  // One element that is not a text refuses the whole list. The message still says "array", because
  // it names the kind of the parameter and not of the element.
  EXPECT_EQ(failureOf([&] { textList(params, "mixed"); }), "\"mixed\" must be a list of texts, not array");
}

TEST(QueryParams, EnumerationsDropAFilterThatDoesNotParse) {
  const Json params = Json::parse(R"({"in":"in","typo":"sideways","empty":"","reason":"nonsense"})");
  EXPECT_EQ(enumeration<MovementType>(params, "in", movementTypeFromDbValue), MovementType::in_);
  EXPECT_EQ(enumeration<MovementType>(params, "typo", movementTypeFromDbValue), std::nullopt);
  EXPECT_EQ(enumeration<MovementType>(params, "empty", movementTypeFromDbValue), std::nullopt);
  EXPECT_EQ(enumeration<MovementType>(params, "missing", movementTypeFromDbValue), std::nullopt);
  // The parser passed in decides: this one answers a value for unknown text, so the filter stays
  // and selects that value instead of being dropped.
  EXPECT_EQ(enumeration<MermaReason>(params, "reason", mermaReasonFromDbValue), MermaReason::other);  // its fallback
}

}  // namespace
}  // namespace tarvex
