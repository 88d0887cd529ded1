// SPDX-License-Identifier: MIT
#include "data/validation/write_validation.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/utils/utf16_length.h"

namespace tarvex {
namespace {

// A table shaped like products: a UUID id, a bounded required name, a
// converted column, a nullable bounded text and a defaulted column.
constexpr ColumnRule kRules[] = {
    {.sqlName = "id", .fieldName = "id"},
    {.sqlName = "name", .fieldName = "name", .requiredOnInsert = true, .minLength = 1, .maxLength = 5},
    {.sqlName = "unit", .fieldName = "unit", .requiredOnInsert = true, .converted = true},
    {.sqlName = "description", .fieldName = "description", .nullable = true, .maxLength = 3},
    {.sqlName = "stock_min", .fieldName = "stockMin", .requiredOnInsert = true},
    {.sqlName = "created_at", .fieldName = "createdAt"},
};

using Given = std::map<std::string, GivenValue, std::less<>>;

// Runs validateWrite over kRules with a map as the row. The keys are SQL names while the failures
// carry field names: a wrong "stock_min" is reported as "stockMin". With inserting false, absent
// columns are accepted, as in an update that leaves them alone.
std::vector<ColumnFailure> validate(const Given& given, bool inserting) {
  return validateWrite(
      kRules,
      [&](std::string_view name) -> std::optional<GivenValue> {
        // Looking up a string_view without building a string works because the map's comparator is
        // std::less<>.
        auto it = given.find(name);
        // An absent column gives nullopt, which is not the same as GivenValue::null(): absence
        // matters on insert, an explicit null on update as well.
        return it == given.end() ? std::nullopt : std::optional(it->second);
      },
      inserting);
}

// The length limits of the rules count these units, so a text can be over its maximum with fewer
// visible characters than that.
TEST(Utf16Length, CountsSurrogatePairsAsTwo) {
  EXPECT_EQ(utf16Length(""), 0u);
  EXPECT_EQ(utf16Length("abc"), 3u);
  EXPECT_EQ(utf16Length("caf\u00e9"), 4u);     // two UTF-8 bytes, one unit
  EXPECT_EQ(utf16Length("\u20ac"), 1u);        // three UTF-8 bytes, one unit
  EXPECT_EQ(utf16Length("\U0001F600"), 2u);    // outside the BMP
}

// One write and what it must report. An empty expected list means that the write passes; otherwise
// the failures are compared in order, so they must be listed as kRules declares their columns.
struct Case {
  const char* label;
  Given given;
  bool inserting;
  std::vector<ColumnFailure> expected;
};

class WriteValidationCase : public ::testing::TestWithParam<Case> {};

TEST_P(WriteValidationCase, ReportsExactlyTheFailedColumns) {
  const Case& c = GetParam();
  // The label is printed on failure, since the parameterised tests are otherwise told apart by
  // number.
  EXPECT_EQ(validate(c.given, c.inserting), c.expected) << c.label;
}

// A value that is present and not null but carries no text; it satisfies "stock_min" where a case
// is about another column.
const GivenValue kOne = GivenValue::other();

// "unit" is required on insert but converted, so the inserting cases leave it out, or give it
// null, without a failure. In the UTF-16 case four letters and one emoji make 4 + 2 = 6 units, one
// over the maximum of 5, although they are five characters.
INSTANTIATE_TEST_SUITE_P(
    Rules, WriteValidationCase,
    ::testing::Values(
        Case{"complete insert passes", {{"name", GivenValue::ofText("ab")}, {"stock_min", kOne}}, true, {}},
        Case{"missing required on insert",
             {{"stock_min", kOne}},
             true,
             {{"name", "This value was required, but isn't present"}}},
        Case{"missing required on update passes", {}, false, {}},
        Case{"converted column never tested",
             {{"name", GivenValue::ofText("ab")}, {"stock_min", kOne}, {"unit", GivenValue::null()}},
             true,
             {}},
        Case{"null in non-nullable column, also on update",
             {{"name", GivenValue::null()}},
             false,
             {{"name",
               "This column is not nullable and doesn't have a default value. Null fields thus can't be "
               "inserted."}}},
        Case{"null in a defaulted non-nullable column fails too",
             {{"created_at", GivenValue::null()}},
             false,
             {{"createdAt",
               "This column is not nullable and doesn't have a default value. Null fields thus can't be "
               "inserted."}}},
        Case{"empty text under the minimum",
             {{"name", GivenValue::ofText("")}},
             false,
             {{"name", "Must at least be 1 characters long."}}},
        Case{"text at the maximum passes", {{"name", GivenValue::ofText("abcde")}}, false, {}},
        Case{"text over the maximum",
             {{"name", GivenValue::ofText("abcdef")}},
             false,
             {{"name", "Must at most be 5 characters long."}}},
        Case{"maximum counted in UTF-16 units",
             {{"name", GivenValue::ofText("abcd\U0001F600")}},
             false,
             {{"name", "Must at most be 5 characters long."}}},
        Case{"null passes the length rule of a nullable column", {{"description", GivenValue::null()}}, false, {}},
        Case{"expression passes unchecked", {{"name", GivenValue::expression()}}, false, {}},
        Case{"failures listed in declared order",
             {{"description", GivenValue::ofText("abcd")}},
             true,
             {{"name", "This value was required, but isn't present"},
              {"description", "Must at most be 3 characters long."},
              {"stockMin", "This value was required, but isn't present"}}}));

TEST(EnsureWritable, RefusesWithTheValuesTextAndOneLinePerFailure) {
  try {
    // The lookup finds no column at all. Of the six rules just "name" and "stockMin" fail: "id"
    // and "created_at" are not required, "description" is nullable and "unit" is converted.
    ensureWritable(
        kRules, [](std::string_view) { return std::nullopt; }, true, [] { return std::string("ThingsCompanion(x)"); });
    // Without this line the test would pass when nothing is thrown.
    FAIL() << "expected InvalidDataException";
  } catch (const InvalidDataException& error) {
    // The blank before the first line break and the break after the last failure are part of the
    // text.
    const std::string expected =
        "Sorry, ThingsCompanion(x) cannot be used for that because: \n"
        "\u2022 name: This value was required, but isn't present\n"
        "\u2022 stockMin: This value was required, but isn't present\n";
    EXPECT_EQ(error.what(), expected);
    EXPECT_EQ(error.toString(), "InvalidDataException: " + expected);
  }
}

TEST(EnsureWritable, DoesNotBuildTheTextWhenTheWritePasses) {
  // Set by the callback that describes the values, so it shows whether ensureWritable asked for a
  // description it had no use for.
  bool textBuilt = false;
  ensureWritable(
      kRules, [](std::string_view) { return std::optional(GivenValue::other()); }, true, [&] {
        textBuilt = true;
        return std::string();
      });
  // The description is passed as a function so that a write which passes does not pay for building
  // it.
  EXPECT_FALSE(textBuilt);
}

}  // namespace
}  // namespace tarvex
