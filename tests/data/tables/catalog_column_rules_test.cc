// SPDX-License-Identifier: MIT
// The write rules that the catalog, finance and administration declarations
// give the validation: which fields an insert must carry, which texts are
// bounded, and that converted columns are left to the database.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "data/tables/all_tables.h"
#include "data/validation/write_validation.h"

namespace tarvex {
namespace {

// Expected messages are compared as whole text, so a change of wording in the validation has to be
// made here too. This one stands for a column that an insert left out altogether, not for one
// given as NULL.
constexpr const char* kRequired = "This value was required, but isn't present";
// Stands for an explicit NULL in a column that refuses it. The cases expect it on updates, where a
// column that is merely absent reports nothing, and also for the active column of areas, which an
// insert may leave out without a failure.
constexpr const char* kNotNullable =
    "This column is not nullable and doesn't have a default value. Null fields thus can't be inserted.";

// The number is put in without a singular form: an empty name against a minimum of 1 gives "Must
// at least be 1 characters long."
std::string atLeast(int n) { return "Must at least be " + std::to_string(n) + " characters long."; }
// The number is the longest length still accepted, not the first one refused: a name of 101
// characters in areas expects atMost(100), while one of 100 expects no failure.
std::string atMost(int n) { return "Must at most be " + std::to_string(n) + " characters long."; }

// One write as the validation sees it, together with the failures it must give. A column counts as
// absent when its name is in none of the three given groups. Given values are keyed by column
// name, such as user_id, while expected failures carry the field name, such as userId; a given
// value written under the field name would not be found and the column would count as absent.
struct RuleCase {
  // Shown when a case fails, through the stream operator below. The generated test names use only
  // the index of the row, so the label may hold spaces and commas, which a test name may not.
  std::string label;
  std::string table;
  // The transparent comparator lets find take the validator's string_view as it is; with the
  // default one, each lookup would need a std::string built first.
  std::map<std::string, std::string, std::less<>> texts;  // given text values
  std::vector<std::string> nulls;                          // given NULLs
  // Only the names are kept, since the cases need no more than the presence of such a value. In
  // the complete fixed expense, amount is listed here and that alone meets its required rule.
  std::vector<std::string> others;                         // given non-text values
  // Decides what an absent column means. On an insert, areas without a name reports it as
  // required; on an update, the absent column is simply left unchanged, so the empty update of
  // expenses expects no failure. The length cases run as updates so that only the lengths are
  // reported.
  bool inserting;
  // Compared as a vector, so the order counts as well as the content. An expense with a category
  // of 101 characters and an empty description must report category first, then description. An
  // empty list means that the write passes.
  std::vector<ColumnFailure> expected;
};

// GoogleTest finds this operator by argument-dependent lookup, so it has to stay in the namespace
// of RuleCase. Without it a failing case would be printed as raw bytes instead of its label.
std::ostream& operator<<(std::ostream& out, const RuleCase& c) { return out << c.label; }

// Runs the real declaration of the table through the validation, with the case playing the part of
// the row to be written. The tables are found by name at run time, so a misspelt table shows up
// only when its case runs.
std::vector<ColumnFailure> validate(const RuleCase& c) {
  const TableInfo* table = findTableInfo(c.table);
  if (table == nullptr) {
    // ASSERT_NE or FAIL cannot be used here, because they return void and this function returns a
    // value. The failure has to be recorded by hand: the empty list returned next would otherwise
    // satisfy each case that expects no failures, and a missing table would pass unnoticed.
    ADD_FAILURE() << "table not declared: " << c.table;
    return {};
  }
  // The validation asks the callback for a column by name and gets one of four answers: a text, a
  // NULL, some other value, or nullopt for a column not given. NULL and nullopt must stay apart,
  // since an update that sets name to NULL in areas is refused while one that leaves it out
  // passes.
  return validateWrite(
      table->rules,
      [&](std::string_view name) -> std::optional<GivenValue> {
        // Text is looked up first, so a name put by mistake into two groups counts as text, and
        // one in both nulls and others counts as NULL. Only text carries its content along,
        // because the length bounds are checked against it: "" in products.name falls below the
        // minimum of 1.
        if (auto it = c.texts.find(name); it != c.texts.end()) return GivenValue::ofText(it->second);
        for (const std::string& n : c.nulls)
          if (n == name) return GivenValue::null();
        // Tells the validation that a value is there without saying which. The audit entry case
        // also gives user_role this way, a column whose value is converted and for which no
        // failure is expected.
        for (const std::string& o : c.others)
          if (o == name) return GivenValue::other();
        // Reached for a column the case does not mention. For an insert of a product with only a
        // name, this is the answer for the other columns, and none of them may be reported.
        return std::nullopt;
      },
      c.inserting);
}

// Holds no state of its own; TEST_P needs a fixture type that carries the parameter, and the three
// instantiations below attach their rows to it by this name.
class CatalogColumnRules : public ::testing::TestWithParam<RuleCase> {};

// The single body behind all the rows. The whole list is compared, so a failure too many is caught
// just like a missing one: if a converted column such as the unit of ingredients began to be
// reported as required, its empty insert would fail here.
TEST_P(CatalogColumnRules, ReportTheFieldsOfTheParts) { EXPECT_EQ(validate(GetParam()), GetParam().expected); }

// Each pair sits on the two sides of a bound: 100 passes where 101 fails, and likewise 255 with
// 256 and 500 with 501. As the longest, k501 also stands for any length in columns without a
// bound, such as the password of users. They live at namespace scope because the case lists below
// are written outside any function.
const std::string k100(100, 'x'), k101(101, 'x'), k255(255, 'x'), k256(256, 'x'), k500(500, 'x'), k501(501, 'x');

// Empty inserts: exactly the required fields that the integrity check tests,
// converted columns (enumerations, images) never among them.
INSTANTIATE_TEST_SUITE_P(
    EmptyInserts, CatalogColumnRules,
    ::testing::Values(
        RuleCase{"areas", "areas", {}, {}, {}, true, {{"name", kRequired}}},
        RuleCase{"taxes", "taxes", {}, {}, {}, true, {{"name", kRequired}}},
        RuleCase{"product_categories", "product_categories", {}, {}, {}, true, {{"name", kRequired}}},
        RuleCase{"products", "products", {}, {}, {}, true, {{"name", kRequired}}},
        RuleCase{"ingredients without unit",
                 "ingredients",
                 {},
                 {},
                 {},
                 true,
                 {{"name", kRequired}, {"unitaryPriceBuy", kRequired}, {"stock", kRequired}, {"stockMin", kRequired}}},
        RuleCase{"product_ingredients",
                 "product_ingredients",
                 {},
                 {},
                 {},
                 true,
                 {{"productId", kRequired}, {"ingredientId", kRequired}, {"quantity", kRequired}}},
        RuleCase{"users without role",
                 "users",
                 {},
                 {},
                 {},
                 true,
                 {{"name", kRequired}, {"password", kRequired}}},
        RuleCase{"permissions without module", "permissions", {}, {}, {}, true, {{"userId", kRequired}}},
        RuleCase{"currencies", "currencies", {}, {}, {}, true, {{"code", kRequired}, {"name", kRequired}}},
        RuleCase{"stock_movements",
                 "stock_movements",
                 {},
                 {},
                 {},
                 true,
                 {{"entityId", kRequired}, {"quantity", kRequired}, {"userId", kRequired}}},
        RuleCase{"app_settings", "app_settings", {}, {}, {}, true, {{"key", kRequired}, {"value", kRequired}}},
        RuleCase{"purchases", "purchases", {}, {}, {}, true, {{"total", kRequired}, {"userId", kRequired}}},
        RuleCase{"purchase_items",
                 "purchase_items",
                 {},
                 {},
                 {},
                 true,
                 {{"purchaseId", kRequired},
                  {"quantity", kRequired},
                  {"unitaryPriceBuy", kRequired},
                  {"total", kRequired}}},
        RuleCase{"suppliers", "suppliers", {}, {}, {}, true, {{"name", kRequired}}},
        RuleCase{"expenses",
                 "expenses",
                 {},
                 {},
                 {},
                 true,
                 {{"category", kRequired}, {"description", kRequired}, {"amount", kRequired}, {"userId", kRequired}}},
        RuleCase{"expense_categories", "expense_categories", {}, {}, {}, true, {{"name", kRequired}}},
        RuleCase{"audit_logs without action", "audit_logs", {}, {}, {}, true, {{"entityType", kRequired}}},
        RuleCase{"exchange_rates",
                 "exchange_rates",
                 {},
                 {},
                 {},
                 true,
                 {{"currencyId", kRequired}, {"rate", kRequired}}},
        RuleCase{"user_areas", "user_areas", {}, {}, {}, true, {{"userId", kRequired}, {"areaId", kRequired}}},
        RuleCase{"sync_logs without id or opType",
                 "sync_logs",
                 {},
                 {},
                 {},
                 true,
                 {{"commandType", kRequired}, {"entityType", kRequired}, {"payload", kRequired}}},
        RuleCase{"mermas without entityType or reason",
                 "mermas",
                 {},
                 {},
                 {},
                 true,
                 {{"entityId", kRequired}, {"quantity", kRequired}, {"userId", kRequired}}},
        RuleCase{"fixed_expenses without frequency",
                 "fixed_expenses",
                 {},
                 {},
                 {},
                 true,
                 {{"category", kRequired},
                  {"description", kRequired},
                  {"amount", kRequired},
                  {"userId", kRequired},
                  {"scheduleData", kRequired}}},
        RuleCase{"employee_payroll_config without payPeriod",
                 "employee_payroll_config",
                 {},
                 {},
                 {},
                 true,
                 {{"userId", kRequired}}},
        RuleCase{"payroll_runs without status",
                 "payroll_runs",
                 {},
                 {},
                 {},
                 true,
                 {{"userId", kRequired}, {"periodStart", kRequired}, {"periodEnd", kRequired}}},
        RuleCase{"payroll_items without concept",
                 "payroll_items",
                 {},
                 {},
                 {},
                 true,
                 {{"runId", kRequired}, {"amount", kRequired}}},
        RuleCase{"protected_mutation_receipts",
                 "protected_mutation_receipts",
                 {},
                 {},
                 {},
                 true,
                 {{"commandId", kRequired}, {"requestFingerprint", kRequired}}}),
    [](const auto& info) { return "Row" + std::to_string(info.index); });

// Length bounds, inclusive, on updates (no required-field noise).
INSTANTIATE_TEST_SUITE_P(
    Lengths, CatalogColumnRules,
    ::testing::Values(
        RuleCase{"product name 255 passes", "products", {{"name", k255}}, {}, {}, false, {}},
        RuleCase{"product name 256", "products", {{"name", k256}}, {}, {}, false, {{"name", atMost(255)}}},
        RuleCase{"product name empty", "products", {{"name", ""}}, {}, {}, false, {{"name", atLeast(1)}}},
        RuleCase{"ingredient name of any length", "ingredients", {{"name", ""}, {"code", k501}}, {}, {}, false, {}},
        RuleCase{"category name 101",
                 "product_categories",
                 {{"name", k101}},
                 {},
                 {},
                 false,
                 {{"name", atMost(100)}}},
        RuleCase{"area name 100 passes", "areas", {{"name", k100}}, {}, {}, false, {}},
        RuleCase{"area name 101", "areas", {{"name", k101}}, {}, {}, false, {{"name", atMost(100)}}},
        RuleCase{"tax name empty", "taxes", {{"name", ""}}, {}, {}, false, {{"name", atLeast(1)}}},
        RuleCase{"tax name 101", "taxes", {{"name", k101}}, {}, {}, false, {{"name", atMost(100)}}},
        RuleCase{"supplier name 256", "suppliers", {{"name", k256}}, {}, {}, false, {{"name", atMost(255)}}},
        RuleCase{"supplier name empty", "suppliers", {{"name", ""}}, {}, {}, false, {{"name", atLeast(1)}}},
        RuleCase{"user name 255 passes, password unbounded",
                 "users",
                 {{"name", k255}, {"password", k501}},
                 {},
                 {},
                 false,
                 {}},
        RuleCase{"user name 256", "users", {{"name", k256}}, {}, {}, false, {{"name", atMost(255)}}},
        RuleCase{"user name empty", "users", {{"name", ""}}, {}, {}, false, {{"name", atLeast(1)}}},
        RuleCase{"waste description 500, empty or null pass", "mermas", {{"description", k500}}, {}, {}, false, {}},
        RuleCase{"waste description empty passes", "mermas", {{"description", ""}}, {}, {}, false, {}},
        RuleCase{"waste description null passes", "mermas", {}, {"description"}, {}, false, {}},
        RuleCase{"waste description 501",
                 "mermas",
                 {{"description", k501}},
                 {},
                 {},
                 false,
                 {{"description", atMost(500)}}},
        RuleCase{"expense description empty and category 101",
                 "expenses",
                 {{"category", k101}, {"description", ""}},
                 {},
                 {},
                 false,
                 {{"category", atMost(100)}, {"description", atLeast(1)}}},
        RuleCase{"expense description 501",
                 "expenses",
                 {{"description", k501}},
                 {},
                 {},
                 false,
                 {{"description", atMost(500)}}},
        RuleCase{"expense category name 101",
                 "expense_categories",
                 {{"name", k101}},
                 {},
                 {},
                 false,
                 {{"name", atMost(100)}}},
        RuleCase{"fixed expense category 101",
                 "fixed_expenses",
                 {{"category", k101}, {"description", k500}},
                 {},
                 {},
                 false,
                 {{"category", atMost(100)}}},
        RuleCase{"currency code and name unbounded", "currencies", {{"code", k501}, {"name", k501}}, {}, {}, false, {}},
        RuleCase{"schedule data and payload unbounded",
                 "sync_logs",
                 {{"payload", k501}, {"command_type", ""}},
                 {},
                 {},
                 false,
                 {}}),
    [](const auto& info) { return "Row" + std::to_string(info.index); });

// Nulls and complete writes.
INSTANTIATE_TEST_SUITE_P(
    NullsAndGoodWrites, CatalogColumnRules,
    ::testing::Values(
        RuleCase{"area name null on update", "areas", {}, {"name"}, {}, false, {{"name", kNotNullable}}},
        RuleCase{"defaulted active null", "areas", {}, {"active"}, {}, false, {{"active", kNotNullable}}},
        RuleCase{"nullable columns take null", "products", {}, {"code", "description", "area_id", "updated_at"}, {},
                 false, {}},
        RuleCase{"product with only a name", "products", {{"name", "Caf\u00e9"}}, {}, {}, true, {}},
        RuleCase{"user with name and password", "users", {{"name", "ana"}, {"password", "h"}}, {}, {}, true, {}},
        RuleCase{"fixed expense with five checked values",
                 "fixed_expenses",
                 {{"category", "Rent"}, {"description", "Local"}, {"user_id", "u"}, {"schedule_data", "{}"}},
                 {},
                 {"amount"},
                 true,
                 {}},
        RuleCase{"setting with empty value", "app_settings", {{"key", "k"}, {"value", ""}}, {}, {}, true, {}},
        RuleCase{"audit entry without user", "audit_logs", {{"entity_type", "auth"}}, {}, {"user_role"}, true, {}},
        RuleCase{"empty update", "expenses", {}, {}, {}, false, {}}),
    [](const auto& info) { return "Row" + std::to_string(info.index); });

}  // namespace
}  // namespace tarvex
