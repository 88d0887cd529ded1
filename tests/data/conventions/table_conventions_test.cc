// SPDX-License-Identifier: MIT
// The table conventions on a real database: defaults, checks, replace.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "data/database/app_database.h"
#include "data/database/database_fixture.h"
#include "data/tables/app_settings.h"
#include "data/tables/payment_methods.h"
#include "data/tables/sales.h"
#include "data/validation/invalid_data_exception.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using testing::runUntilComplete;

// Runs the shared rules of the tables against a real database: defaults, length and presence
// checks, boolean and date-time storage, and what insert, update, replace and upsert do to
// existing rows. A companion holds the columns given for a write, and the generated table classes
// turn it into SQL. The tests then read the rows back through methods() or plain SQL. Database
// calls are asynchronous, so runUntilComplete waits for each one and rethrows its failure. Payment
// methods serve as the main example table, with sales and settings for cases it does not cover.
class TableConventionsTest : public ::testing::Test {
 protected:
  std::vector<PaymentMethod> methods() {
    // Sorting by rowid gives insertion order, so rows[0] is the first row a test inserted.
    auto rows = runUntilComplete(db->paymentMethods().selectWhere({}, {}, "rowid"));
    std::vector<PaymentMethod> out;
    for (const auto& row : rows) out.push_back(db->paymentMethods().map(row));
    return out;
  }
  std::int64_t nowSeconds() { return DateTime::now().secondsSinceEpoch(); }

  testing::DatabaseFixture fixture;
  // Must stay below fixture: members are initialised in declaration order, and open() needs a
  // constructed fixture. Destruction runs in reverse, so the database goes before the fixture.
  std::unique_ptr<AppDatabase> db = fixture.open();
};

TEST_F(TableConventionsTest, AnInsertFillsTheDefaults) {
  // Taken before the insert as the lower bound for createdAt; a second reading after it gives the
  // upper bound. Both are whole seconds, so equality has to be allowed.
  const std::int64_t before = nowSeconds();
  auto insert = PaymentMethodsCompanion::insert("Efectivo");
  runUntilComplete(db->paymentMethods().insert(insert));
  runUntilComplete(db->paymentMethods().insert(insert));
  const auto rows = methods();
  ASSERT_EQ(rows.size(), 2u);
  // The shape of a random (version 4) UUID in lower case: the third group starts with 4 and the
  // fourth with 8, 9, a or b.
  static const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  EXPECT_TRUE(std::regex_match(rows[0].id, uuid)) << rows[0].id;
  EXPECT_NE(rows[0].id, rows[1].id);  // a new id per insert of the same value set

  const PaymentMethod& m = rows[0];
  EXPECT_EQ(m.iconCode, 58825);
  EXPECT_EQ(m.colorValue, 4288585374);
  EXPECT_FALSE(m.requiresEvidence);
  EXPECT_FALSE(m.isBuiltIn);
  EXPECT_TRUE(m.active);
  EXPECT_EQ(m.sortOrder, 0);
  EXPECT_FALSE(m.updatedAt.has_value());
  // The current time in whole seconds, read back as local time.
  EXPECT_GE(m.createdAt.secondsSinceEpoch(), before);
  EXPECT_LE(m.createdAt.secondsSinceEpoch(), nowSeconds());
  EXPECT_EQ(m.createdAt.microsecondsSinceEpoch() % 1000000, 0);
  EXPECT_FALSE(m.createdAt.isUtc());
}

TEST_F(TableConventionsTest, DateTimesLoseTheirFractionInTheTableButNotInJson) {
  const DateTime withMillis = DateTime::fromMilliseconds(1714557600123, true);
  auto values = PaymentMethodsCompanion::insert("Tarjeta", {.id = std::string("m1"), .createdAt = withMillis});
  runUntilComplete(db->paymentMethods().insert(values));
  // The column keeps whole seconds, so the 123 ms of the given time are gone when the row is read
  // back.
  const PaymentMethod stored = methods().at(0);
  EXPECT_EQ(stored.createdAt.millisecondsSinceEpoch(), 1714557600000);

  PaymentMethod copy = stored;
  // Putting the milliseconds back in memory shows that the loss happens in storage: the struct and
  // toJson keep ...600123 intact.
  copy.createdAt = withMillis;
  EXPECT_EQ(copy.toJson()["createdAt"].get<std::int64_t>(), 1714557600123);
}

TEST_F(TableConventionsTest, BooleansAreStoredAsOneAndZeroAndAnyNonZeroReadsTrue) {
  runUntilComplete(db->paymentMethods().insert(
      PaymentMethodsCompanion::insert("Tarjeta", {.id = std::string("m1"), .requiresEvidence = true, .active = false})));
  // Read with plain SQL, because mapping the row would turn the stored integers into bool and hide
  // their values.
  auto stored = runUntilComplete(db->customSelect("SELECT requires_evidence, active FROM payment_methods"));
  EXPECT_EQ(std::get<std::int64_t>(stored[0].at(0)), 1);
  EXPECT_EQ(std::get<std::int64_t>(stored[0].at(1)), 0);
  // The CHECK refuses 2; a row that holds it anyway (an old file) reads as true.
  EXPECT_THROW(runUntilComplete(db->customStatement("UPDATE payment_methods SET active = 2")), sqlite::Exception);
  // Built by hand, since the CHECK keeps such a row out of the table. Names and values pair up by
  // position: active is the seventh name and gets the seventh value, 2.
  sqlite::QueryRow row(std::make_shared<std::vector<std::string>>(std::vector<std::string>{
                           "id", "label", "icon_code", "color_value", "requires_evidence", "is_built_in", "active",
                           "sort_order", "created_at", "updated_at"}),
                       {std::string("m2"), std::string("X"), std::int64_t{1}, std::int64_t{2}, std::int64_t{0},
                        std::int64_t{0}, std::int64_t{2}, std::int64_t{0}, std::int64_t{0}, nullptr});
  EXPECT_TRUE(PaymentMethod::fromRow(row).active);
}

// One write to payment_methods and the validation text it must produce.
struct IntegrityCase {
  const char* name;
  PaymentMethodsCompanion values;
  // False sends the values through an update, where absent columns are allowed.
  bool inserting;
  std::string failure;  // empty: passes
};

class IntegrityCheck : public ::testing::TestWithParam<IntegrityCase> {};

TEST_P(IntegrityCheck, RefusesWithTheExactMessage) {
  const IntegrityCase& c = GetParam();
  // This suite does not derive from TableConventionsTest, so every case opens a database of its
  // own.
  testing::DatabaseFixture fixture;
  auto db = fixture.open();
  auto write = [&] {
    if (c.inserting) {
      runUntilComplete(db->paymentMethods().insert(c.values));
    } else {
      // No row has this id, so even an update that passes validation changes nothing.
      runUntilComplete(db->paymentMethods().update(c.values, "id = ?", {std::string("none")}));
    }
  };
  if (c.failure.empty()) {
    EXPECT_NO_THROW(write());
    return;
  }
  // A plain EXPECT_THROW would not expose the message. FAIL covers a write that passes, and an
  // exception of another type escapes the catch and fails the test.
  try {
    write();
    FAIL() << "the write passed";
  } catch (const InvalidDataException& e) {
    // The message quotes the refused companion in its text form, so a change to toString changes
    // this text too.
    const std::string expected =
        "Sorry, " + c.values.toString() + " cannot be used for that because: \n" + c.failure;
    EXPECT_EQ(e.what(), expected);
    EXPECT_EQ(e.toString(), "InvalidDataException: " + expected);
  }
  // Nothing was written.
  EXPECT_TRUE(runUntilComplete(db->customSelect("SELECT id FROM payment_methods")).empty());
}

const std::string k100(100, 'a');
// The last character is one code point but takes a surrogate pair in UTF-16, so the length is 99 +
// 2 = 101. A count by code points would give 100 and let it pass.
const std::string k99PlusOneWide = std::string(99, 'a') + "\xF0\x9F\x98\x80";  // 101 UTF-16 code units

// The label's limits are tried on both sides: 100 units pass and 101 fail, and an empty label
// misses the minimum of 1. The same companion without a label fails as an insert and passes as an
// update, which leaves absent columns alone.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntegrityCheck,
    ::testing::Values(
        IntegrityCase{"MaximumLengthPasses", PaymentMethodsCompanion::insert(k100), true, ""},
        IntegrityCase{"OneMoreFails", PaymentMethodsCompanion::insert(k100 + "a"), true,
                      "\u2022 label: Must at most be 100 characters long.\n"},
        IntegrityCase{"LengthCountsUtf16Units", PaymentMethodsCompanion::insert(k99PlusOneWide), true,
                      "\u2022 label: Must at most be 100 characters long.\n"},
        IntegrityCase{"EmptyFailsTheMinimum", PaymentMethodsCompanion::insert(""), true,
                      "\u2022 label: Must at least be 1 characters long.\n"},
        IntegrityCase{"MissingRequiredOnInsert", PaymentMethodsCompanion{.sortOrder = std::int64_t{2}}, true,
                      "\u2022 label: This value was required, but isn't present\n"},
        IntegrityCase{"MissingRequiredPassesAnUpdate", PaymentMethodsCompanion{.sortOrder = std::int64_t{2}}, false,
                      ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TableConventionsTest, SeveralFailuresAreListedInColumnOrder) {
  // Only the discount type is given, so the required columns are all missing at once and
  // validation has to collect the failures instead of stopping at the first.
  SalesCompanion values{.discountType = std::optional<std::string>("percentage")};
  try {
    runUntilComplete(db->sales().insert(values));
    FAIL();
  } catch (const InvalidDataException& e) {
    // ASSERT stops here on a wrong count, since the lines below would index past the end of a
    // shorter list.
    ASSERT_EQ(e.failures().size(), 4u);
    EXPECT_EQ(e.failures()[0].fieldName, "total");
    EXPECT_EQ(e.failures()[1].fieldName, "amountPaid");
    EXPECT_EQ(e.failures()[2].fieldName, "change");
    EXPECT_EQ(e.failures()[3].fieldName, "workingTurnId");
  }
}

TEST_F(TableConventionsTest, ReplaceWritesDefaultsForAbsentDefaultedColumnsAndKeepsTheRest) {
  // The seeded values differ from the defaults (icon code 1, creation time 1000), so a reset to
  // the default is visible after the replace.
  runUntilComplete(db->paymentMethods().insert(PaymentMethodsCompanion::insert(
      "Tarjeta", {.id = std::string("m1"), .iconCode = std::int64_t{1}, .createdAt = DateTime::fromSeconds(1000),
                  .updatedAt = std::optional<DateTime>(DateTime::fromSeconds(2000))})));
  const std::int64_t before = nowSeconds();
  const bool changed = runUntilComplete(
      db->paymentMethods().replace(PaymentMethodsCompanion{.id = std::string("m1"), .label = std::string("Card")}));
  EXPECT_TRUE(changed);
  const PaymentMethod m = methods().at(0);
  EXPECT_EQ(m.label, "Card");
  EXPECT_EQ(m.iconCode, 58825);                         // absent, SQL default: back to the default
  EXPECT_GE(m.createdAt.secondsSinceEpoch(), before);  // absent "now": the time of the replace
  ASSERT_TRUE(m.updatedAt.has_value());                  // absent, no default: kept
  EXPECT_EQ(m.updatedAt->secondsSinceEpoch(), 2000);

  // False reports that no row has this id; replace does not raise an error for it.
  EXPECT_FALSE(runUntilComplete(
      db->paymentMethods().replace(PaymentMethodsCompanion{.id = std::string("none"), .label = std::string("X")})));
}

TEST_F(TableConventionsTest, AnUpdateWritesOnlyTheGivenColumns) {
  runUntilComplete(db->paymentMethods().insert(
      PaymentMethodsCompanion::insert("Tarjeta", {.id = std::string("m1"), .sortOrder = std::int64_t{4}})));
  // The row m1 exists, yet the count is 0: an empty companion names no column to write.
  EXPECT_EQ(runUntilComplete(db->paymentMethods().update(PaymentMethodsCompanion{}, "id = ?", {std::string("m1")})),
            0);
  EXPECT_EQ(runUntilComplete(db->paymentMethods().update(
                PaymentMethodsCompanion{.updatedAt = std::optional<DateTime>(DateTime::fromSeconds(5))}, "id = ?",
                {std::string("m1")})),
            1);
  const PaymentMethod m = methods().at(0);
  EXPECT_EQ(m.sortOrder, 4);
  EXPECT_EQ(m.label, "Tarjeta");
  EXPECT_EQ(m.updatedAt->secondsSinceEpoch(), 5);
}

TEST_F(TableConventionsTest, AnUpsertUpdatesTheRowWithTheSameKey) {
  auto values = PaymentMethodsCompanion::insert("Tarjeta", {.id = std::string("m1"), .sortOrder = std::int64_t{1}});
  // With no row under m1 yet, this mode acts as a plain insert; the same call below meets the
  // existing key and updates the row.
  runUntilComplete(db->paymentMethods().insert(values, InsertMode::updateOnConflict));
  values.label = std::string("Card");
  runUntilComplete(db->paymentMethods().insert(values, InsertMode::updateOnConflict));
  // Without a conflict mode the repeated key is an SQLite error, and with ignoreConflict the write
  // is skipped and gives 0. Neither may disturb the row, which is why the final check expects one
  // row labelled Card.
  EXPECT_THROW(runUntilComplete(db->paymentMethods().insert(values)), sqlite::Exception);
  EXPECT_EQ(runUntilComplete(db->paymentMethods().insert(values, InsertMode::ignoreConflict)), 0);
  const auto rows = methods();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].label, "Card");
}

TEST_F(TableConventionsTest, SettingsRowsAreWrittenWhole) {
  // insertRow takes a complete row, not a companion, so the second write replaces value and time
  // together under the same key.
  AppSetting setting{.key = "locale", .value = "es", .updatedAt = DateTime::fromSeconds(10)};
  runUntilComplete(db->appSettings().insertRow(setting, InsertMode::updateOnConflict));
  setting.value = "en";
  setting.updatedAt = DateTime::fromSeconds(20);
  runUntilComplete(db->appSettings().insertRow(setting, InsertMode::updateOnConflict));
  const auto rows = runUntilComplete(db->appSettings().selectWhere());
  ASSERT_EQ(rows.size(), 1u);
  const AppSetting stored = db->appSettings().map(rows[0]);
  EXPECT_EQ(stored.value, "en");
  EXPECT_EQ(stored.updatedAt.secondsSinceEpoch(), 20);
}

}  // namespace
}  // namespace tarvex
