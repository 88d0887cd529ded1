// SPDX-License-Identifier: MIT
// Expenses: creating and syncing rows, the filtered lists, and the period,
// category and local-day totals.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "data/daos/expenses_dao.h"
#include "data/database/app_database.h"
#include "data/database/database_fixture.h"
#include "data/tables/users.h"
#include "support/failure_of.h"
#include "support/local_time.h"
#include "support/main_loop_runner.h"
#include "support/row_fields.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using testing::ScopedTimeZone;
using testing::idsOf;
using testing::localTime;
using testing::runUntil;
using testing::runUntilComplete;
using testing::waitForEmission;
using Ids = std::vector<std::string>;

// Exercises the expenses DAO against a database opened for each test, with two users already
// stored because an expense must name an existing one. Rows go in through add() or directly
// through create and upsert, and are read back with stored(), the raw count() or the DAO's lists
// and totals. Watches are mostly judged by their first emission; one test stays subscribed across
// writes. Times are built from local calendar values, which matters for the day totals, where the
// time zone must be set before a time is made.
class ExpensesDaoTest : public ::testing::Test {
 protected:
  // "ana" is the default payer in add() and "bruno" gives the user filter and the paid-to column a
  // second person.
  void SetUp() override {
    runUntilComplete(db->users().insert(UsersCompanion::insert("Ana", "secret", {.id = std::string("ana")})));
    runUntilComplete(db->users().insert(UsersCompanion::insert("Bruno", "secret", {.id = std::string("bruno")})));
  }

  // Fixes the id and the time, which the create call would otherwise fill in, so that expected
  // lists and period bounds can be written down exactly.
  std::string add(std::string id, std::string category, std::string description, double amount, DateTime createdAt,
                  std::string userId = "ana") {
    return runUntilComplete(expenses().createExpense(ExpensesCompanion::insert(
        std::move(category), std::move(description), amount, std::move(userId),
        {.id = std::move(id), .createdAt = createdAt})));
  }

  // value() throws when the row is missing, so a wrong id ends the test there instead of comparing
  // an empty record.
  Expense stored(const std::string& id) { return runUntilComplete(expenses().getExpenseById(id)).value(); }

  // Counts with plain SQL so that the check does not lean on the DAO's own reads. The answer is
  // the first column of the first row.
  std::int64_t count() {
    return std::get<std::int64_t>(runUntilComplete(db->customSelect("SELECT COUNT(*) FROM expenses")).at(0).at(0));
  }

  ExpensesDao& expenses() { return db->expensesDao(); }

  // Declared before db because db is opened from it; members are destroyed in reverse, so the
  // database closes before the fixture goes.
  testing::DatabaseFixture fixture;
  std::unique_ptr<AppDatabase> db = fixture.open();
};

// Two creates succeed and four are refused: a taken id, missing required columns, an empty
// category and an unknown user. The final count of 2 shows that no refused call left a row.
TEST_F(ExpensesDaoTest, CreateKeepsAGivenIdOrDrawsANewOneAndRefusesATakenOne) {
  const std::string drawn =
      runUntilComplete(expenses().createExpense(ExpensesCompanion::insert("Luz", "Factura", 80.0, "ana")));
  // The pattern is a lower-case random UUID: the third group starts with the version digit 4 and
  // the fourth with 8, 9, a or b.
  EXPECT_TRUE(std::regex_match(drawn, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
      << drawn;
  EXPECT_EQ(stored(drawn).amount, 80.0);
  const std::int64_t now = DateTime::now().secondsSinceEpoch();
  // The creation time defaults to the moment of the insert. Five seconds of slack absorb a slow
  // run and the cut to whole seconds.
  EXPECT_LE(std::abs(stored(drawn).createdAt.secondsSinceEpoch() - now), 5);

  EXPECT_EQ(runUntilComplete(expenses().createExpense(
                ExpensesCompanion::insert("Agua", "Garrafones", 12.5, "bruno", {.id = std::string("given")}))),
            "given");
  EXPECT_EQ(stored("given").category, "Agua");

  EXPECT_ANY_THROW(runUntilComplete(
      expenses().createExpense(ExpensesCompanion::insert("Otra", "Otra", 1.0, "ana", {.id = std::string("given")}))));
  EXPECT_ANY_THROW(runUntilComplete(expenses().createExpense(ExpensesCompanion{.category = std::string("Sin monto")})));
  EXPECT_ANY_THROW(runUntilComplete(
      expenses().createExpense(ExpensesCompanion::insert("", "Categoría vacía", 1.0, "ana"))));
  EXPECT_ANY_THROW(runUntilComplete(expenses().createExpense(ExpensesCompanion::insert("Luz", "x", 1.0, "nadie"))));
  EXPECT_EQ(count(), 2);
  // The refused create with the same id must not have replaced the stored category with "Otra".
  EXPECT_EQ(stored("given").category, "Agua");
}

// Three upserts hit one id. A column left out keeps its stored value, a column given overwrites
// it, and a column given as empty is cleared.
TEST_F(ExpensesDaoTest, UpsertInsertsANewIdAndOverwritesAnExistingOneKeepingWhatItLeavesOut) {
  const DateTime booked = localTime(2024, 3, 5, 10, 0);
  runUntilComplete(expenses().upsertExpense(ExpensesCompanion::insert(
      "Luz", "Factura", 80.0, "ana",
      {.id = std::string("e1"), .paidToUserId = std::optional<std::string>("bruno"), .createdAt = booked})));
  EXPECT_EQ(stored("e1").paidToUserId, "bruno");
  EXPECT_TRUE(stored("e1").createdAt.isSameInstant(booked));

  // Leaves out both the paid-to user and the creation time, the two values checked below for
  // staying as they were.
  runUntilComplete(expenses().upsertExpense(
      ExpensesCompanion::insert("Agua", "Garrafones", 95.5, "bruno", {.id = std::string("e1")})));
  const Expense edited = stored("e1");
  EXPECT_EQ(edited.category, "Agua");
  EXPECT_EQ(edited.description, "Garrafones");
  EXPECT_EQ(edited.amount, 95.5);
  EXPECT_EQ(edited.userId, "bruno");
  EXPECT_EQ(edited.paidToUserId, "bruno");
  // The booking time stays: an edit must not move the expense into another period.
  EXPECT_TRUE(edited.createdAt.isSameInstant(booked));

  const DateTime rebooked = localTime(2024, 4, 1, 9, 0);
  // Here the paid-to column is present but holds no value, which stores null. That differs from
  // leaving it out, as the previous call did. A creation time that is given does replace the
  // stored one.
  runUntilComplete(expenses().upsertExpense(ExpensesCompanion::insert(
      "Agua", "Garrafones", 95.5, "bruno",
      {.id = std::string("e1"), .paidToUserId = std::optional<std::string>(), .createdAt = rebooked})));
  EXPECT_EQ(stored("e1").paidToUserId, std::nullopt);
  EXPECT_TRUE(stored("e1").createdAt.isSameInstant(rebooked));
  EXPECT_EQ(count(), 1);
}

// The missing id has its own exception type. The other two sets have an id but lack required
// columns, and are refused whether the row exists ("e1") or not ("e2").
TEST_F(ExpensesDaoTest, UpsertRefusesAValueSetWithoutIdOrWithoutARequiredColumnAndWritesNothing) {
  add("e1", "Luz", "Factura", 80.0, localTime(2024, 3, 5, 10, 0));
  EXPECT_THROW(runUntilComplete(expenses().upsertExpense(ExpensesCompanion::insert("Luz", "Factura", 1.0, "ana"))),
               std::invalid_argument);
  EXPECT_ANY_THROW(runUntilComplete(
      expenses().upsertExpense(ExpensesCompanion{.id = std::string("e1"), .amount = 1.0})));
  EXPECT_ANY_THROW(runUntilComplete(
      expenses().upsertExpense(ExpensesCompanion{.id = std::string("e2"), .amount = 1.0})));
  // The refused partial set carried the amount 1.0, so 80.0 shows that it was not applied in part.
  EXPECT_EQ(stored("e1").amount, 80.0);
  EXPECT_EQ(count(), 1);
}

// The result is the number of rows removed, so deleting again answers 0 and does not fail.
TEST_F(ExpensesDaoTest, DeleteAnswersTheRowsDeletedAndReadsOfUnknownIdsAnswerNone) {
  add("e1", "Luz", "Factura", 80.0, localTime(2024, 3, 5, 10, 0));
  EXPECT_EQ(runUntilComplete(expenses().deleteExpense("e1")), 1);
  EXPECT_EQ(runUntilComplete(expenses().deleteExpense("e1")), 0);
  EXPECT_EQ(runUntilComplete(expenses().getExpenseById("e1")), std::nullopt);
}

// Rows lie one second before, on, between and one second after the bounds. Only the three inside
// count: 10 + 20.25 + 30.5 = 60.75. These amounts are exact in binary, which allows plain
// equality.
TEST_F(ExpensesDaoTest, RangesIncludeBothEndsAndTotalsOfEmptyPeriodsAreZero) {
  const DateTime start = localTime(2024, 3, 1, 0, 0);
  const DateTime end = localTime(2024, 3, 31, 23, 59, 59);
  add("before", "Luz", "a", 1.0, DateTime::fromSeconds(start.secondsSinceEpoch() - 1));
  add("first", "Luz", "b", 10.0, start);
  add("middle", "Agua", "c", 20.25, localTime(2024, 3, 15, 12, 0));
  add("last", "Luz", "d", 30.5, end);
  add("after", "Luz", "e", 100.0, DateTime::fromSeconds(end.secondsSinceEpoch() + 1));

  EXPECT_EQ(idsOf(runUntilComplete(expenses().getAllExpenses())), (Ids{"after", "last", "middle", "first", "before"}));
  EXPECT_EQ(idsOf(runUntilComplete(expenses().getExpensesByDateRange(start, end))), (Ids{"last", "middle", "first"}));
  EXPECT_EQ(runUntilComplete(expenses().getTotalExpensesByDateRange(start, end)), 60.75);
  // Bounds drop their fraction of a second, as the stored seconds do.
  EXPECT_EQ(runUntilComplete(expenses().getTotalExpensesByDateRange(
                DateTime::fromMicroseconds(start.microsecondsSinceEpoch() + 999999), start)),
            10.0);
  // SQL gives null for a sum over no rows; callers must get 0.0 instead.
  EXPECT_EQ(runUntilComplete(expenses().getTotalExpensesByDateRange(localTime(2023, 1, 1, 0, 0),
                                                                    localTime(2023, 12, 31, 0, 0))),
            0.0);
}

// Category, user and dates compare exactly, while the search looks for a part of the category or
// the description.
TEST_F(ExpensesDaoTest, TheWatchedListAppliesEachGivenFilter) {
  add("light", "Luz", "Factura de marzo", 80.0, localTime(2024, 3, 2, 9, 0));
  add("water", "Agua", "Garrafones", 12.0, localTime(2024, 3, 3, 9, 0), "bruno");
  add("lights", "Luz eléctrica", "Recibo 100%", 5.0, localTime(2024, 3, 4, 9, 0));
  add("rent", "Renta", "Local_1", 900.0, localTime(2024, 3, 5, 9, 0), "bruno");

  struct Case {
    const char* what;
    ExpenseFilter filter;
    Ids expected;
  };
  // The wildcard cases have a row that a raw LIKE would find: "F%marzo" would match "Factura de
  // marzo" and "Ag_a" would match "Agua". Typed signs must therefore be taken literally. "Luz"
  // finds "light" but not "Luz eléctrica", and both date bounds include their exact second.
  const Case cases[] = {
      {"no filter, newest first", {}, {"rent", "lights", "water", "light"}},
      {"empty category filters nothing", {.category = std::string()}, {"rent", "lights", "water", "light"}},
      {"category is exact", {.category = std::string("Luz")}, {"light"}},
      {"category is exact in case too", {.category = std::string("luz")}, {}},
      {"user", {.userId = std::string("bruno")}, {"rent", "water"}},
      {"dates", {.startDate = localTime(2024, 3, 3, 9, 0), .endDate = localTime(2024, 3, 4, 9, 0)}, {"lights", "water"}},
      {"search in description, any case", {.searchQuery = std::string("GARRAF")}, {"water"}},
      {"search in category", {.searchQuery = std::string("eléc")}, {"lights"}},
      {"empty search applies nothing", {.searchQuery = std::string()}, {"rent", "lights", "water", "light"}},
      {"a percent sign is only itself", {.searchQuery = std::string("F%marzo")}, {}},
      {"a typed percent sign finds itself", {.searchQuery = std::string("100%")}, {"lights"}},
      {"a typed underscore finds itself", {.searchQuery = std::string("Local_")}, {"rent"}},
      {"an underscore matches no other character", {.searchQuery = std::string("Ag_a")}, {}},
      {"filters combine", {.category = std::string("Luz"), .searchQuery = std::string("Garraf")}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(idsOf(waitForEmission(expenses().watchAllExpenses(c.filter))), c.expected) << c.what;
}

// The subscription stays open across a create and a delete, and each is followed by one fresh
// list.
TEST_F(ExpensesDaoTest, TheWatchedListFollowsWrites) {
  std::vector<Ids> seen;
  auto subscription =
      expenses().watchAllExpenses({}).listen([&](const std::vector<Expense>& list) { seen.push_back(idsOf(list)); });
  // Every step waits for its list before the next write, so that each write can be matched with
  // the list it produced.
  runUntil([&] { return seen.size() == 1; }, 5s, "no first list");
  add("e1", "Luz", "Factura", 80.0, localTime(2024, 3, 5, 10, 0));
  runUntil([&] { return seen.size() == 2; }, 5s, "no list after the create");
  runUntilComplete(expenses().deleteExpense("e1"));
  runUntil([&] { return seen.size() == 3; }, 5s, "no list after the delete");
  EXPECT_EQ(seen, (std::vector<Ids>{{}, {"e1"}, {}}));
}

// "Luz" and "luz" are separate groups. Each total holds the name, the number of expenses and their
// sum: 80 + 20.5 gives "Luz" 2 and 100.5.
TEST_F(ExpensesDaoTest, CategoryTotalsGroupByTheExactNameHighestFirstWithinTheDates) {
  add("a", "Luz", "a", 80.0, localTime(2024, 3, 2, 9, 0));
  add("b", "Luz", "b", 20.5, localTime(2024, 3, 3, 9, 0));
  add("c", "Renta", "c", 900.0, localTime(2024, 3, 4, 9, 0));
  add("d", "luz", "d", 1.0, localTime(2024, 3, 5, 9, 0));
  add("e", "Agua", "e", 12.0, localTime(2024, 4, 1, 9, 0));

  using Totals = std::vector<ExpenseCategoryTotal>;
  EXPECT_EQ(waitForEmission(expenses().watchExpensesByCategory()),
            (Totals{{"Renta", 1, 900.0}, {"Luz", 2, 100.5}, {"Agua", 1, 12.0}, {"luz", 1, 1.0}}));
  // The range starts on the second of expense "b", which counts, and leaves out "a" of the day
  // before and "e" in April. "Luz" falls to one expense of 20.5.
  EXPECT_EQ(waitForEmission(expenses().watchExpensesByCategory(localTime(2024, 3, 3, 9, 0), localTime(2024, 3, 31, 0, 0))),
            (Totals{{"Renta", 1, 900.0}, {"Luz", 1, 20.5}, {"luz", 1, 1.0}}));
  // A start without an end is open towards the future, so April's "Agua" is included; the call
  // after it gives an end alone.
  EXPECT_EQ(waitForEmission(expenses().watchExpensesByCategory(localTime(2024, 3, 5, 0, 0))),
            (Totals{{"Agua", 1, 12.0}, {"luz", 1, 1.0}}));
  EXPECT_EQ(waitForEmission(expenses().watchExpensesByCategory(std::nullopt, localTime(2024, 1, 1, 0, 0))), Totals{});
}

// In POSIX zone strings the sign is reversed: "JST-9" is nine hours ahead of UTC and "PST8" eight
// behind. The list covers both sides, zero and an offset that is not a whole hour.
TEST_F(ExpensesDaoTest, DayTotalsFollowTheLocalCalendarDayWhateverTheOffset) {
  for (const char* zone : {"JST-9", "PST8", "UTC0", "NPT-5:45"}) {
    SCOPED_TRACE(zone);
    ScopedTimeZone timeZone(zone);
    // The ids repeat for each zone and a taken id is refused, so the previous round's rows have to
    // go first.
    runUntilComplete(db->customStatement("DELETE FROM expenses"));
    // These two are about half an hour apart across local midnight. In "JST-9" they fall at
    // 14:59:59 and 15:30 UTC on 4 March, so grouping by UTC day would merge them.
    add("lateOnFourth", "Luz", "a", 5.0, localTime(2024, 3, 4, 23, 59, 59));
    add("earlyOnFifth", "Luz", "b", 10.0, localTime(2024, 3, 5, 0, 30));
    add("lateOnFifth", "Agua", "c", 2.5, localTime(2024, 3, 5, 23, 59, 59));
    add("seventh", "Luz", "d", 1.0, localTime(2024, 3, 7, 12, 0));

    using Days = std::vector<ExpenseDayTotal>;
    const Days all = waitForEmission(expenses().watchExpensesByDay());
    // Days come oldest first, each dated at its local midnight: 5.0, then 10 + 2.5 = 12.5, then
    // 1.0. The sixth has no expenses and gets no entry.
    ASSERT_EQ(all.size(), 3u);
    EXPECT_TRUE(all[0].date.isSameInstant(localTime(2024, 3, 4, 0, 0))) << all[0].date.toString();
    EXPECT_EQ(all[0].total, 5.0);
    EXPECT_TRUE(all[1].date.isSameInstant(localTime(2024, 3, 5, 0, 0))) << all[1].date.toString();
    EXPECT_EQ(all[1].total, 12.5);
    EXPECT_TRUE(all[2].date.isSameInstant(localTime(2024, 3, 7, 0, 0))) << all[2].date.toString();
    EXPECT_EQ(all[2].total, 1.0);

    // The row of the fourth lies one second before the start and must be left out, while both rows
    // of the fifth are inside.
    const Days fromFifth = waitForEmission(expenses().watchExpensesByDay(localTime(2024, 3, 5, 0, 0), localTime(2024, 3, 6, 0, 0)));
    ASSERT_EQ(fromFifth.size(), 1u);
    EXPECT_EQ(fromFifth[0].total, 12.5);
  }
}

}  // namespace
}  // namespace tarvex
