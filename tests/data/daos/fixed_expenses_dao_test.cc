// SPDX-License-Identifier: MIT
// Scheduled fixed expenses: the filtered list, the generator's reads and
// writes, and storing rows as given.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/daos/fixed_expenses_dao.h"
#include "data/models/fixed_expense_due_dates.h"
#include "data/models/fixed_expense_schedule.h"
#include "data/session/database_session.h"
#include "data/database/app_database.h"
#include "data/database/database_fixture.h"
#include "data/tables/users.h"
#include "support/fixed_expense_resume_cases.h"
#include "support/local_time.h"
#include "support/main_loop_runner.h"
#include "support/row_fields.h"

namespace tarvex {
namespace {

using testing::idsOf;
using testing::localTime;
using testing::runUntilComplete;
using testing::waitForEmission;
using Ids = std::vector<std::string>;

// Checks how scheduled expenses are stored, listed, paused and resumed, and what the generator
// would book from them afterwards. Rows are added through the DAO and read back whole, so that a
// write touching a column it should leave alone shows up. The resume tests go one step further:
// they give the resume a fixed moment, read the last generated date it leaves, and feed the stored
// row and its parsed schedule to pendingDueDates. That date is the link between the two sides,
// since the next booking is worked out from it.
constexpr const char* kMonthly = R"({"dayOfMonth":5})";

// Builds a monthly row of 500.0 owned by "ana". The interval, the end date and the last generated
// date are left out, so the stored row gets the defaults for them.
FixedExpensesCompanion fixedExpense(std::string id, std::string category, std::string description, DateTime createdAt,
                                    bool active = true) {
  return FixedExpensesCompanion::insert(std::move(category), std::move(description), 500.0, "ana",
                                        FixedExpenseFrequency::monthly, kMonthly,
                                        {.id = std::move(id), .active = active, .createdAt = createdAt});
}

class FixedExpensesDaoTest : public ::testing::Test {
 protected:
  // The rows below name "ana" as their owner, so the user has to be stored first.
  void SetUp() override {
    runUntilComplete(db->users().insert(UsersCompanion::insert("Ana", "secret", {.id = std::string("ana")})));
  }

  // Drops the returned id, as the callers pass their own; a refused insert still throws through
  // it.
  void add(FixedExpensesCompanion values) { runUntilComplete(fixed().createFixedExpense(std::move(values))); }
  // Throws when the id is unknown, so tests that expect a missing row call the DAO directly.
  FixedExpense stored(const std::string& id) { return runUntilComplete(fixed().getFixedExpenseById(id)).value(); }
  FixedExpensesDao& fixed() { return db->fixedExpensesDao(); }

  // Must stay above db, which is opened from it and has to be destroyed first.
  testing::DatabaseFixture fixture;
  std::unique_ptr<AppDatabase> db = fixture.open();
};

// The schedule text has uneven spacing and an extra key, so parsing and rewriting it on the way in
// would change it. It must come back character for character.
TEST_F(FixedExpensesDaoTest, CreateKeepsAGivenIdOrDrawsOneAndStoresTheScheduleUnchanged) {
  const std::string drawn = runUntilComplete(fixed().createFixedExpense(FixedExpensesCompanion::insert(
      "Renta", "Local", 900.0, "ana", FixedExpenseFrequency::weekly, R"({"weekday": 1,  "x":[ ]})")));
  // A UUID in text form has 32 hexadecimal digits and 4 hyphens.
  EXPECT_EQ(drawn.size(), 36u);
  const FixedExpense row = stored(drawn);
  EXPECT_EQ(row.scheduleData, R"({"weekday": 1,  "x":[ ]})");
  // The three checks from here pin the defaults of a row created without them: interval 1, active,
  // and nothing generated yet.
  EXPECT_EQ(row.frequencyInterval, 1);
  EXPECT_TRUE(row.active);
  EXPECT_EQ(row.lastGeneratedDate, std::nullopt);
  EXPECT_EQ(runUntilComplete(fixed().createFixedExpense(fixedExpense("given", "Luz", "Recibo", DateTime::now()))),
            "given");
  // An empty category is refused, and the lookup after it confirms that no row was left behind.
  EXPECT_ANY_THROW(add(fixedExpense("bad", "", "Sin categoría", DateTime::now())));
  EXPECT_EQ(runUntilComplete(fixed().getFixedExpenseById("bad")), std::nullopt);
}

// Four rows a month apart, two of them paused, so that the sequence and the active filter can be
// told from the ids alone.
TEST_F(FixedExpensesDaoTest, TheWatchedListAppliesEachGivenFilterNewestFirst) {
  add(fixedExpense("rent", "Renta", "Local del centro", localTime(2024, 1, 1, 9, 0)));
  add(fixedExpense("light", "Luz", "Recibo CFE", localTime(2024, 2, 1, 9, 0), false));
  add(fixedExpense("internet", "Servicios", "Internet fibra", localTime(2024, 3, 1, 9, 0)));
  add(fixedExpense("phone", "Servicios", "Teléfono 100%", localTime(2024, 4, 1, 9, 0), false));

  struct Case {
    const char* what;
    FixedExpenseFilter filter;
    Ids expected;
  };
  // An active filter of false selects the paused rows, unlike a filter left unset, which returns
  // both kinds. "L%centro" would match "Local del centro" if the percent sign worked as a
  // wildcard, so no result is expected.
  const Case cases[] = {
      {"no filter", {}, {"phone", "internet", "light", "rent"}},
      {"inactive only", {.active = false}, {"phone", "light"}},
      {"active only", {.active = true}, {"internet", "rent"}},
      {"empty category and search apply nothing",
       {.category = std::string(), .searchQuery = std::string()},
       {"phone", "internet", "light", "rent"}},
      {"category is exact", {.category = std::string("Servicios")}, {"phone", "internet"}},
      {"lower-case search finds capitals in the description", {.searchQuery = std::string("cfe")}, {"light"}},
      {"part of a category name", {.searchQuery = std::string("icio")}, {"phone", "internet"}},
      {"a percent sign is only itself", {.searchQuery = std::string("L%centro")}, {}},
      {"a typed percent sign finds itself", {.searchQuery = std::string("100%")}, {"phone"}},
      {"filters combine", {.active = true, .category = std::string("Servicios")}, {"internet"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(idsOf(waitForEmission(fixed().watchAllFixedExpenses(c.filter))), c.expected) << c.what;
  }
  EXPECT_EQ(idsOf(runUntilComplete(fixed().getAllFixedExpenses())), (Ids{"phone", "internet", "light", "rent"}));
  // The read of active rows gives "rent" before "internet", the reverse of their sequence in the
  // list. Code that depends on either sequence cannot swap the two reads.
  EXPECT_EQ(idsOf(runUntilComplete(fixed().getActiveFixedExpenses())), (Ids{"rent", "internet"}));
}

// Each write is compared as a whole row with the earlier copy plus the one changed field, so a
// side effect on another column fails the test.
TEST_F(FixedExpensesDaoTest, TheGeneratorsWritesChangeOnlyTheirOneColumn) {
  add(fixedExpense("rent", "Renta", "Local", localTime(2024, 1, 1, 9, 0)));
  const FixedExpense before = stored("rent");

  const DateTime generated = localTime(2024, 3, 5, 0, 0);
  EXPECT_EQ(runUntilComplete(fixed().updateLastGeneratedDate("rent", generated)), 1);
  FixedExpense expected = before;
  expected.lastGeneratedDate = generated;
  EXPECT_EQ(stored("rent"), expected);

  // Pausing keeps the last generated date set just before, because expected still carries it.
  EXPECT_EQ(runUntilComplete(fixed().updateActive("rent", false)), 1);
  expected.active = false;
  EXPECT_EQ(stored("rent"), expected);
  // A paused row disappears from the read of active rows while it stays stored.
  EXPECT_TRUE(runUntilComplete(fixed().getActiveFixedExpenses()).empty());

  // An unknown id is reported as 0 rows, not as an error; the same goes for a second delete.
  EXPECT_EQ(runUntilComplete(fixed().updateActive("missing", true)), 0);
  EXPECT_EQ(runUntilComplete(fixed().updateLastGeneratedDate("missing", generated)), 0);
  EXPECT_EQ(runUntilComplete(fixed().deleteFixedExpense("rent")), 1);
  EXPECT_EQ(runUntilComplete(fixed().deleteFixedExpense("rent")), 0);
}

// Columns left out of an edit keep what is stored, which is checked here for the end date, the
// active flag and the creation time.
TEST_F(FixedExpensesDaoTest, UpsertInsertsANewIdAndWritesAnExistingOneKeepingWhatItLeavesOut) {
  const DateTime created = localTime(2024, 1, 1, 9, 0);
  const DateTime end = localTime(2024, 12, 31, 0, 0);
  FixedExpensesCompanion remote = fixedExpense("rent", "Renta", "Local", created);
  // The column is optional and so is its value: wrapping the date marks the column as given and
  // holding a date.
  remote.endDate = std::optional<DateTime>(end);
  runUntilComplete(fixed().upsertFixedExpense(remote));
  EXPECT_EQ(stored("rent").endDate, end);
  // Paused before the edit, because the default for active is true. An edit that fell back on the
  // default would switch the row on.
  runUntilComplete(fixed().updateActive("rent", false));

  // The repository's edit: every column but created_at, here without end_date and active too.
  runUntilComplete(fixed().upsertFixedExpense(FixedExpensesCompanion::insert(
      "Renta", "Local ampliado", 950.0, "ana", FixedExpenseFrequency::annual, kMonthly, {.id = std::string("rent")})));
  const FixedExpense edited = stored("rent");
  EXPECT_EQ(edited.description, "Local ampliado");
  EXPECT_EQ(edited.amount, 950.0);
  EXPECT_EQ(edited.frequency, FixedExpenseFrequency::annual);
  EXPECT_EQ(edited.endDate, end);
  EXPECT_FALSE(edited.active);  // an edit does not switch a paused expense back on
  EXPECT_TRUE(edited.createdAt.isSameInstant(created));
  EXPECT_EQ(idsOf(runUntilComplete(fixed().getAllFixedExpenses())), Ids{"rent"});

  // Without an id there is no row to address, and this has its own exception type. The next call
  // has the id of a stored row but lacks required columns, and is refused as well.
  EXPECT_THROW(runUntilComplete(fixed().upsertFixedExpense(FixedExpensesCompanion{.amount = 1.0})),
               std::invalid_argument);
  EXPECT_ANY_THROW(
      runUntilComplete(fixed().upsertFixedExpense(FixedExpensesCompanion{.id = std::string("rent"), .amount = 1.0})));
  // Still the amount of the last accepted edit; the 1.0 from the refused one was not written.
  EXPECT_EQ(stored("rent").amount, 950.0);
}

}  // namespace
}  // namespace tarvex

namespace tarvex {
namespace {

// A pause skips what falls due while it lasts: at the resume the last
// generated date moves up to the last due date the pause passed over, so the
// next booking is the first due date after the resume, in the schedule's own
// phase.
TEST_F(FixedExpensesDaoTest, ResumingAPausedFixedExpenseBooksNothingOfThePause) {
  struct Case {
    const char* name;
    FixedExpenseFrequency frequency;
    const char* schedule;
    std::int64_t interval;
    // The last booking before the pause, and the point from which the schedule is counted on.
    DateTime lastGenerated;
    DateTime resumedAt;
    DateTime lastGeneratedAfter;  // as the resume leaves it
    DateTime checkedAt;
    std::vector<DateTime> due;  // what the generator then books at checkedAt
  };
  // Every other month from 1 January falls due on 1 March and 1 May. A resume on 15 April
  // therefore moves the date to 1 March, and a check on 2 June finds 1 May alone. Daily at 8 and
  // 20, a resume at 15:00 moves it to 8:00 that day and leaves 20:00 to book. If nothing fell due
  // in the pause, the date stays.
  const Case cases[] = {
      {"monthly paused in January, resumed on 15 April", FixedExpenseFrequency::monthly, R"({"daysOfMonth":[1]})", 1,
       localTime(2026, 1, 1), localTime(2026, 4, 15, 10), localTime(2026, 4, 1), localTime(2026, 5, 2),
       {localTime(2026, 5, 1)}},
      {"monthly, nothing due during the pause", FixedExpenseFrequency::monthly, R"({"daysOfMonth":[1]})", 1,
       localTime(2026, 1, 1), localTime(2026, 1, 20), localTime(2026, 1, 1), localTime(2026, 2, 1),
       {localTime(2026, 2, 1)}},
      {"every other month keeps its phase", FixedExpenseFrequency::monthly, R"({"daysOfMonth":[1]})", 2,
       localTime(2026, 1, 1), localTime(2026, 4, 15), localTime(2026, 3, 1), localTime(2026, 6, 2),
       {localTime(2026, 5, 1)}},
      {"weekly on Mondays, resumed on a Wednesday", FixedExpenseFrequency::weekly, R"({"daysOfWeek":[1]})", 1,
       localTime(2026, 1, 5), localTime(2026, 1, 21, 12), localTime(2026, 1, 19), localTime(2026, 1, 26, 1),
       {localTime(2026, 1, 26)}},
      {"daily at 8 and 20, resumed at 15:00", FixedExpenseFrequency::daily, R"({"hours":[8,20]})", 1,
       localTime(2026, 1, 10, 8), localTime(2026, 1, 12, 15), localTime(2026, 1, 12, 8), localTime(2026, 1, 12, 21),
       {localTime(2026, 1, 12, 20)}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string id = "fixed-" + std::to_string(++n);
    // Stored already paused with its last booking, which spares the test the steps that lead
    // there. The creation date lies before the last booking in each case.
    add(FixedExpensesCompanion::insert("Renta", "Local", 900.0, "ana", c.frequency, c.schedule,
                                       {.id = id,
                                        .frequencyInterval = c.interval,
                                        .lastGeneratedDate = std::optional<DateTime>(c.lastGenerated),
                                        .active = false,
                                        .createdAt = localTime(2025, 12, 1)}));
    // The moment is passed in, so the result does not depend on the clock. Capturing by reference
    // is sound here because runUntilComplete returns only after the work has run.
    const auto resume = [&](DateTime at) {
      return runUntilComplete(db->run({"fixed_expenses"}, [&](DatabaseSession& session) {
        return FixedExpensesDao::updateActiveOn(session, id, true, at);
      }));
    };
    EXPECT_EQ(resume(c.resumedAt), 1);
    const FixedExpense resumed = stored(id);
    EXPECT_TRUE(resumed.active);
    EXPECT_EQ(resumed.lastGeneratedDate, c.lastGeneratedAfter);
    // Checks the effect as well as the stored date: the generator gets one booking, and none of
    // the dates that passed during the pause.
    EXPECT_EQ(pendingDueDates(resumed, scheduleFromJson(resumed.scheduleData), c.checkedAt), c.due);
    // Resuming what already runs, and pausing, leave the schedule alone.
    resume(c.checkedAt);
    // The second resume came at the check time, when a booking was already due. Moving the date
    // for a row that is already running would skip that booking unseen.
    EXPECT_EQ(stored(id).lastGeneratedDate, c.lastGeneratedAfter);
    // Goes through the ordinary call, which takes no moment, and must leave the last generated
    // date where it is.
    runUntilComplete(fixed().updateActive(id, false));
    EXPECT_EQ(stored(id).lastGeneratedDate, c.lastGeneratedAfter);

    // An edit that switches it back on resumes it the same way.
    const std::string edited = "edited-" + std::to_string(n);
    // A second paused row with the same schedule and last booking, so the edit path can be held to
    // the same expected date as the plain switch.
    add(FixedExpensesCompanion::insert("Renta", "Local", 900.0, "ana", c.frequency, c.schedule,
                                       {.id = edited,
                                        .frequencyInterval = c.interval,
                                        .lastGeneratedDate = std::optional<DateTime>(c.lastGenerated),
                                        .active = false,
                                        .createdAt = localTime(2025, 12, 1)}));
    // The edit leaves out the last generated date, so the value read below comes from the resume
    // handling and not from the caller.
    runUntilComplete(db->run({"fixed_expenses"}, [&](DatabaseSession& session) {
      FixedExpensesDao::upsertEditedOn(session,
                                       FixedExpensesCompanion::insert("Renta", "Local 2", 900.0, "ana", c.frequency,
                                                                      c.schedule,
                                                                      {.id = edited,
                                                                       .frequencyInterval = c.interval,
                                                                       .active = true}),
                                       c.resumedAt);
      // The callback has to hand a result back through run, and an edit has none to report; the 0
      // is not looked at.
      return 0;
    }));
    // The new description shows that the edit itself was saved along with the moved date.
    EXPECT_EQ(stored(edited).description, "Local 2");
    EXPECT_EQ(stored(edited).lastGeneratedDate, c.lastGeneratedAfter);
  }
}

// An edit that resumes and changes the schedule skips the pause by the
// schedule it saves, not by the one stored.
TEST_F(FixedExpensesDaoTest, AnEditThatResumesWithANewScheduleSkipsThePauseByTheNewOne) {
  int n = 0;
  // The cases come from a shared support header, so an expectation changed there also affects its
  // other users.
  for (const testing::ResumeWithNewSchedule& c : testing::resumeWithNewScheduleCases()) {
    SCOPED_TRACE(c.name);
    const std::string id = "changed-" + std::to_string(++n);
    // Stored as monthly with the interval left at its default of 1, whatever the new schedule is.
    // The edit is what brings in another frequency, interval or end date.
    add(FixedExpensesCompanion::insert("Renta", "Local", 900.0, "ana", FixedExpenseFrequency::monthly,
                                       c.storedSchedule,
                                       {.id = id,
                                        .lastGeneratedDate = std::optional<DateTime>(c.lastGenerated),
                                        .active = false,
                                        .createdAt = localTime(2025, 1, 1)}));
    runUntilComplete(db->run({"fixed_expenses"}, [&](DatabaseSession& session) {
      // Frequency, schedule, interval and end date arrive in the same call as the switch to
      // active, so the skipped dates must be worked out from these values and not from the row
      // read before the write.
      FixedExpensesDao::upsertEditedOn(session,
                                       FixedExpensesCompanion::insert("Renta", "Local", 900.0, "ana", c.frequency,
                                                                      c.schedule,
                                                                      {.id = id,
                                                                       .frequencyInterval = c.interval,
                                                                       .endDate = c.endDate,
                                                                       .active = true}),
                                       c.resumedAt);
      return 0;
    }));
    const FixedExpense resumed = stored(id);
    // The schedule is checked first because the due dates below are computed from the stored text;
    // with the old schedule still in place they would say nothing about the new one.
    EXPECT_EQ(resumed.scheduleData, c.schedule);
    EXPECT_EQ(resumed.lastGeneratedDate, c.lastGeneratedAfter);
    // The bookings due at the check time follow from the saved schedule and the moved date
    // together, so an error in either one shows here.
    EXPECT_EQ(pendingDueDates(resumed, scheduleFromJson(resumed.scheduleData), c.checkedAt), c.due);
  }
}

}  // namespace
}  // namespace tarvex
