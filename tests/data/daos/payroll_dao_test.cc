// SPDX-License-Identifier: MIT
// Payroll: runs paid through an expense and reverted, lines, and the one
// settings row per employee.
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/daos/expenses_dao.h"
#include "data/daos/payroll_dao.h"
#include "data/database/app_database.h"
#include "data/database/database_fixture.h"
#include "data/session/database_session.h"
#include "data/tables/users.h"
#include "support/failure_of.h"
#include "support/local_time.h"
#include "support/main_loop_runner.h"
#include "support/row_fields.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using testing::failureOf;
using testing::idsOf;
using testing::localTime;
using testing::runUntil;
using testing::runUntilComplete;
using testing::waitForEmission;
using Ids = std::vector<std::string>;

// Exercises the payroll DAO on a database opened for each test and holding two users. Paying a run
// books an expense and stores its id on the run, which ties the two together; reverting takes that
// id and the expected amount, deletes the expense and sets the run back, or refuses and leaves
// both alone. Lines belong to a run and go with it, while settings are found by user and not by
// row id. Refusals are compared by their exact text, so rewording a message in the DAO breaks
// these tests.
constexpr const char* kGone = "El gasto asociado ya no existe";
// Expected when the expense is still there but its amount differs from the one given to the
// revert.
constexpr const char* kChanged = "El gasto asociado fue modificado; corrígelo en Gastos antes de revertir";

// The period ends 86400 * 14 = 1209600 seconds after its start, so a run from 1 March ends on 15
// March. Seconds are added, not calendar days, so a clock change in between shifts the local hour
// of the end.
PayrollRunsCompanion run(std::string id, DateTime periodStart, PayrollStatus status = PayrollStatus::draft) {
  return PayrollRunsCompanion::insert("ana", periodStart, DateTime::fromSeconds(periodStart.secondsSinceEpoch() + 86400 * 14),
                                      status, {.id = std::move(id)});
}

// The creation time is a required argument because the lists of lines are sorted by it.
PayrollItemsCompanion item(std::string id, std::string runId, double amount, DateTime createdAt) {
  return PayrollItemsCompanion::insert(std::move(runId), PayrollConcept::fixedSalary, amount,
                                       {.id = std::move(id), .createdAt = createdAt});
}

class PayrollDaoTest : public ::testing::Test {
 protected:
  // Settings for an unknown user are refused, so both users must be stored before a test writes
  // theirs.
  void SetUp() override {
    runUntilComplete(db->users().insert(UsersCompanion::insert("Ana", "secret", {.id = std::string("ana")})));
    runUntilComplete(db->users().insert(UsersCompanion::insert("Bruno", "secret", {.id = std::string("bruno")})));
  }

  // Throws when the run is missing, so a test that expects no run asks getRunById directly.
  PayrollRun storedRun(const std::string& id) { return runUntilComplete(payroll().getRunById(id)).value(); }
  // A table name cannot be a bound parameter, so it is joined into the statement.
  std::int64_t count(const std::string& table) {
    return std::get<std::int64_t>(runUntilComplete(db->customSelect("SELECT COUNT(*) FROM " + table)).at(0).at(0));
  }

  // A confirmed run paid with 1250.5; the expense's id.
  std::string paidRun() {
    // The run starts out confirmed, the status that a revert takes it back to. The amount 1250.5
    // has an exact binary form, so the tests can compare it with plain equality.
    runUntilComplete(payroll().createRun(run("r1", localTime(2024, 3, 1), PayrollStatus::confirmed)));
    return runUntilComplete(payroll().payRun("Nómina r1", "r1", "ana", 1250.5));
  }

  PayrollDao& payroll() { return db->payrollDao(); }
  ExpensesDao& expenses() { return db->expensesDao(); }

  // The fixture is declared first so that it outlives the database opened from it.
  testing::DatabaseFixture fixture;
  std::unique_ptr<AppDatabase> db = fixture.open();
};

TEST_F(PayrollDaoTest, PayingARunBooksOnePayrollExpenseAndMarksTheRunPaid) {
  const std::int64_t before = DateTime::now().secondsSinceEpoch();
  const std::string expenseId = paidRun();

  const Expense expense = runUntilComplete(expenses().getExpenseById(expenseId)).value();
  EXPECT_EQ(expense.category, "Payroll");
  EXPECT_EQ(expense.description, "Nómina r1");
  EXPECT_EQ(expense.amount, 1250.5);
  // The user passed to payRun and the employee of the run are both Ana here, hence the same id in
  // the two columns.
  EXPECT_EQ(expense.userId, "ana");
  EXPECT_EQ(expense.paidToUserId, "ana");
  EXPECT_GE(expense.createdAt.secondsSinceEpoch(), before);
  EXPECT_EQ(count("expenses"), 1);

  const PayrollRun paid = storedRun("r1");
  EXPECT_EQ(paid.status, PayrollStatus::paid);
  // This stored id is the link that later tells a repeated payment from a first one.
  EXPECT_EQ(paid.generatedExpenseId, expenseId);
  ASSERT_TRUE(paid.paidAt.has_value());
  EXPECT_GE(paid.paidAt->secondsSinceEpoch(), before);
  ASSERT_TRUE(paid.updatedAt.has_value());
  EXPECT_EQ(paid.notes, std::nullopt);
}

TEST_F(PayrollDaoTest, PayingARunThatDoesNotExistBooksNothing) {
  // failureOf turns the exception into its message, which carries the id that was asked for.
  EXPECT_EQ(failureOf([&] { runUntilComplete(payroll().payRun("Nómina", "missing", "ana", 10.0)); }),
            "Nómina no encontrada: missing");
  EXPECT_EQ(count("expenses"), 0);
}

TEST_F(PayrollDaoTest, PayingARunAgainBooksNoSecondExpense) {
  const std::string first = paidRun();
  EXPECT_EQ(runUntilComplete(payroll().payRun("Nómina r1", "r1", "ana", 1250.5)), first);
  // A repeat with another amount still gets the first expense's id, so the amount plays no part in
  // recognising a run that is already paid.
  EXPECT_EQ(runUntilComplete(payroll().payRun("Nómina r1", "r1", "ana", 999.0)), first);
  EXPECT_EQ(count("expenses"), 1);
  EXPECT_EQ(storedRun("r1").generatedExpenseId, first);

  // The booked expense deleted in the expenses: the run may be paid again, once.
  runUntilComplete(expenses().deleteExpense(first));
  // The run still has the status paid and the id of the deleted expense at this point. What
  // permits the new payment is that the expense no longer exists, not the status.
  const std::string second = runUntilComplete(payroll().payRun("Nómina r1", "r1", "ana", 1250.5));
  EXPECT_NE(second, first);
  EXPECT_EQ(count("expenses"), 1);
  EXPECT_EQ(storedRun("r1").generatedExpenseId, second);
}

TEST_F(PayrollDaoTest, RevertingDeletesTheExpenseAndTakesTheRunBackToConfirmed) {
  const std::string expenseId = paidRun();
  runUntilComplete(payroll().revertPayRun(expenseId, "r1", 1250.5));
  EXPECT_EQ(runUntilComplete(expenses().getExpenseById(expenseId)), std::nullopt);
  const PayrollRun reverted = storedRun("r1");
  EXPECT_EQ(reverted.status, PayrollStatus::confirmed);
  // The link and the payment time are cleared together with the status, so no trace of the payment
  // stays on the run.
  EXPECT_EQ(reverted.generatedExpenseId, std::nullopt);
  EXPECT_EQ(reverted.paidAt, std::nullopt);
}

TEST_F(PayrollDaoTest, RevertingARunWhoseExpenseIsGoneOrChangedIsRefusedAndChangesNothing) {
  const std::string expenseId = paidRun();
  // A copy of the whole row, update time included, so the comparisons below catch a refused revert
  // that still touched the run.
  const PayrollRun paid = storedRun("r1");

  // One cent less than the paid 1250.5, which is already enough for a refusal.
  runUntilComplete(db->customStatement("UPDATE expenses SET amount = 1250.49"));
  EXPECT_THROW(runUntilComplete(payroll().revertPayRun(expenseId, "r1", 1250.5)), Refusal);
  // The same call again, now for its message. It can be repeated because the first refusal changed
  // nothing.
  EXPECT_EQ(failureOf([&] { runUntilComplete(payroll().revertPayRun(expenseId, "r1", 1250.5)); }), kChanged);
  EXPECT_EQ(storedRun("r1"), paid);
  EXPECT_EQ(count("expenses"), 1);

  runUntilComplete(expenses().deleteExpense(expenseId));
  // The amount passed is the one the expense had last, so the missing expense is the reason for
  // this refusal and not a difference in the amount.
  EXPECT_EQ(failureOf([&] { runUntilComplete(payroll().revertPayRun(expenseId, "r1", 1250.49)); }), kGone);
  // Deleting the expense left the run untouched as well: it still says paid and still names the
  // expense.
  EXPECT_EQ(storedRun("r1"), paid);
}

TEST_F(PayrollDaoTest, RevertingForARunThatDoesNotExistKeepsTheExpense) {
  const std::string expenseId = paidRun();
  // The expense exists and its amount matches, so it is the unknown run that stops the revert. The
  // expense must survive even so.
  EXPECT_EQ(failureOf([&] { runUntilComplete(payroll().revertPayRun(expenseId, "other", 1250.5)); }),
            "Nómina no encontrada: other");
  EXPECT_EQ(count("expenses"), 1);
}

TEST_F(PayrollDaoTest, APaymentInsideTheCallersJobGoesWhenALaterStepFails) {
  runUntilComplete(payroll().createRun(run("r1", localTime(2024, 3, 1), PayrollStatus::confirmed)));
  // The static payRunOn writes through the session it is given and so joins the caller's
  // transaction instead of being kept on its own.
  auto job = db->runInTransaction({}, [](DatabaseSession& session) {
    PayrollDao::payRunOn(session, "Nómina", "r1", "ana", 10.0);
    // Thrown after the payment has gone through, so both the expense and the change to the run
    // have to be rolled back.
    throw std::runtime_error("command failed");
  });
  EXPECT_THROW(runUntilComplete(std::move(job)), std::runtime_error);
  EXPECT_EQ(count("expenses"), 0);
  EXPECT_EQ(storedRun("r1").status, PayrollStatus::confirmed);
}

TEST_F(PayrollDaoTest, RunStatusRunListAndDeletingARunWithItsLines) {
  // Stored as March, May, April, so neither the order of insertion nor that of the ids gives the
  // expected list, which has the latest period first.
  runUntilComplete(payroll().createRun(run("march", localTime(2024, 3, 1))));
  runUntilComplete(payroll().createRun(run("may", localTime(2024, 5, 1))));
  runUntilComplete(payroll().createRun(run("april", localTime(2024, 4, 1))));
  EXPECT_EQ(idsOf(waitForEmission(payroll().watchRuns())), (Ids{"may", "april", "march"}));

  EXPECT_EQ(runUntilComplete(payroll().updateRunStatus("march", PayrollStatus::confirmed)), 1);
  EXPECT_EQ(storedRun("march").status, PayrollStatus::confirmed);
  EXPECT_TRUE(storedRun("march").updatedAt.has_value());
  // A status change for an unknown run answers 0 changed rows, where paying such a run throws.
  EXPECT_EQ(runUntilComplete(payroll().updateRunStatus("missing", PayrollStatus::confirmed)), 0);

  runUntilComplete(payroll().addItem(item("i1", "march", 100.0, localTime(2024, 3, 2))));
  runUntilComplete(payroll().addItem(item("i2", "march", 50.0, localTime(2024, 3, 3))));
  runUntilComplete(payroll().addItem(item("i3", "april", 70.0, localTime(2024, 4, 2))));
  // The answer counts the run alone, not the two lines deleted with it.
  EXPECT_EQ(runUntilComplete(payroll().deleteRun("march")), 1);
  EXPECT_EQ(runUntilComplete(payroll().getRunById("march")), std::nullopt);
  // The line of April stays, so the deletion is limited to the lines of the given run.
  EXPECT_EQ(idsOf(waitForEmission(payroll().watchAllItems())), Ids{"i3"});
  EXPECT_EQ(runUntilComplete(payroll().deleteRun("march")), 0);
}

TEST_F(PayrollDaoTest, UpsertRunInsertsANewIdAndWritesAnExistingOneKeepingWhatItLeavesOut) {
  const DateTime created = localTime(2024, 3, 1, 9);
  PayrollRunsCompanion remote = run("r1", localTime(2024, 3, 1));
  remote.notes = std::optional<std::string>("quincena");
  remote.createdAt = created;
  runUntilComplete(payroll().upsertRun(remote));
  EXPECT_EQ(storedRun("r1").notes, "quincena");

  // This second write gives neither notes nor a creation time, and both must keep the values of
  // the first.
  runUntilComplete(payroll().upsertRun(run("r1", localTime(2024, 3, 1), PayrollStatus::confirmed)));
  const PayrollRun written = storedRun("r1");
  EXPECT_EQ(written.status, PayrollStatus::confirmed);
  EXPECT_EQ(written.notes, "quincena");
  // Compares the moment in time and not how the two values represent it.
  EXPECT_TRUE(written.createdAt.isSameInstant(created));
  EXPECT_EQ(count("payroll_runs"), 1);
  // An upsert needs an id to find its row and does not draw one.
  EXPECT_THROW(runUntilComplete(payroll().upsertRun(PayrollRunsCompanion{.userId = std::string("ana")})),
               std::invalid_argument);
}

TEST_F(PayrollDaoTest, LinesAreOldestFirstAndTheirAmountAndUpsertsWriteOnlyWhatTheyGive) {
  runUntilComplete(payroll().createRun(run("r1", localTime(2024, 3, 1))));
  runUntilComplete(payroll().createRun(run("r2", localTime(2024, 3, 15))));
  // The later line is stored first, so the expected order has to come from the creation times.
  runUntilComplete(payroll().addItem(item("late", "r1", 30.0, localTime(2024, 3, 5))));
  runUntilComplete(payroll().addItem(item("early", "r1", 10.0, localTime(2024, 3, 2))));
  runUntilComplete(payroll().addItem(item("other", "r2", 20.0, localTime(2024, 3, 3))));
  // Has neither id nor creation time. It is stamped when the test runs, well after the lines of
  // March 2024, and therefore comes last in the list of all lines.
  const std::string drawn =
      runUntilComplete(payroll().addItem(PayrollItemsCompanion::insert("r2", PayrollConcept::bonus, 5.0)));
  EXPECT_EQ(drawn.size(), 36u);
  EXPECT_FALSE(runUntilComplete(payroll().getItemById(drawn))->suggested);
  // A line needs an existing run. Had this one been stored, its date of 1 March would put it at
  // the head of the full list below.
  EXPECT_ANY_THROW(runUntilComplete(payroll().addItem(item("orphan", "missing", 1.0, localTime(2024, 3, 1)))));

  EXPECT_EQ(idsOf(runUntilComplete(payroll().getItemsForRun("r1"))), (Ids{"early", "late"}));
  EXPECT_EQ(idsOf(waitForEmission(payroll().watchItemsForRun("r1"))), (Ids{"early", "late"}));
  EXPECT_EQ(idsOf(waitForEmission(payroll().watchAllItems())), (Ids{"early", "other", "late", drawn}));

  EXPECT_EQ(runUntilComplete(payroll().updateItemAmount("late", 35.5)), 1);
  PayrollItem late = runUntilComplete(payroll().getItemById("late")).value();
  EXPECT_EQ(late.amount, 35.5);
  // Changing the amount leaves the concept as it was.
  EXPECT_EQ(late.concept_, PayrollConcept::fixedSalary);
  EXPECT_EQ(runUntilComplete(payroll().updateItemAmount("missing", 1.0)), 0);

  PayrollItemsCompanion suggested = item("s1", "r1", 12.0, localTime(2024, 3, 4));
  suggested.suggested = true;
  runUntilComplete(payroll().upsertItem(suggested));
  // Gives a new concept and amount but neither the suggested flag nor the creation time, which
  // must stay at true and 4 March.
  runUntilComplete(payroll().upsertItem(PayrollItemsCompanion::insert("r1", PayrollConcept::commission, 14.0,
                                                                      {.id = std::string("s1")})));
  const PayrollItem upserted = runUntilComplete(payroll().getItemById("s1")).value();
  EXPECT_EQ(upserted.concept_, PayrollConcept::commission);
  EXPECT_EQ(upserted.amount, 14.0);
  EXPECT_TRUE(upserted.suggested);
  EXPECT_TRUE(upserted.createdAt.isSameInstant(localTime(2024, 3, 4)));

  EXPECT_EQ(runUntilComplete(payroll().deleteItem("s1")), 1);
  EXPECT_EQ(runUntilComplete(payroll().deleteItem("s1")), 0);
}

TEST_F(PayrollDaoTest, SettingsKeepOneRowPerUserWithTheFirstIdAndTheLatestValues) {
  const std::string first = runUntilComplete(payroll().upsertConfig(EmployeePayrollConfigCompanion::insert(
      "ana", PayPeriod::monthly, {.fixedAmount = std::optional<double>(1000.0)})));
  // The update time stays empty on the first write and is set once the row is written again.
  EXPECT_EQ(runUntilComplete(payroll().getConfigForUser("ana"))->updatedAt, std::nullopt);

  // Carries no id, so the stored row is found by its user. The period and the commission are
  // written, and the fixed amount of 1000.0 from the first call stays.
  const std::string second = runUntilComplete(payroll().upsertConfig(EmployeePayrollConfigCompanion::insert(
      "ana", PayPeriod::biweekly, {.commissionPercent = std::optional<double>(5.0)})));
  EXPECT_EQ(second, first);
  const auto stored = runUntilComplete(payroll().getConfigForUser("ana")).value();
  EXPECT_EQ(stored.id, first);
  EXPECT_EQ(stored.payPeriod, PayPeriod::biweekly);
  EXPECT_EQ(stored.commissionPercent, 5.0);
  EXPECT_EQ(stored.fixedAmount, 1000.0);
  EXPECT_TRUE(stored.updatedAt.has_value());
  EXPECT_EQ(runUntilComplete(payroll().getConfigById(first)), stored);
  EXPECT_EQ(count("employee_payroll_config"), 1);

  // A given id (another terminal's) replaces the stored one, and is what the call answers.
  EXPECT_EQ(runUntilComplete(payroll().upsertConfig(EmployeePayrollConfigCompanion{
                .id = std::string("server-id"), .userId = std::string("ana"), .active = false})),
            "server-id");
  EXPECT_FALSE(runUntilComplete(payroll().getConfigById("server-id"))->active);
  // The row was given the new id, not copied, so the old id finds nothing.
  EXPECT_EQ(runUntilComplete(payroll().getConfigById(first)), std::nullopt);

  // Without a user there is no way to tell whose row is meant.
  EXPECT_THROW(runUntilComplete(payroll().upsertConfig(EmployeePayrollConfigCompanion{.payPeriod = PayPeriod::weekly})),
               std::invalid_argument);
  // Bruno has no row yet, so this would be an insert, which needs a pay period. The call for Ana
  // above could leave it out because her row existed.
  EXPECT_ANY_THROW(runUntilComplete(payroll().upsertConfig(EmployeePayrollConfigCompanion{.userId = std::string("bruno")})));
  EXPECT_ANY_THROW(
      runUntilComplete(payroll().upsertConfig(EmployeePayrollConfigCompanion::insert("nadie", PayPeriod::weekly))));
  EXPECT_EQ(count("employee_payroll_config"), 1);
}

TEST_F(PayrollDaoTest, SettingsWatchesFollowWritesAndDeleteGoesByUser) {
  std::vector<std::optional<EmployeePayrollConfigData>> seen;
  auto subscription = payroll().watchConfigForUser("bruno").listen(
      [&](const std::optional<EmployeePayrollConfigData>& config) { seen.push_back(config); });
  // The empty value has to be seen before the write, otherwise the watch might start with the
  // settings already there.
  runUntil([&] { return seen.size() == 1; }, 5s, "no first value");
  EXPECT_EQ(seen[0], std::nullopt);

  const std::string id =
      runUntilComplete(payroll().upsertConfig(EmployeePayrollConfigCompanion::insert("bruno", PayPeriod::weekly)));
  runUntilComplete(payroll().upsertConfig(EmployeePayrollConfigCompanion::insert("ana", PayPeriod::monthly)));
  // Looks at the latest value instead of counting emissions, since the write for Ana may make the
  // watch emit once more.
  runUntil([&] { return !seen.empty() && seen.back().has_value(); }, 5s, "no settings seen");
  EXPECT_EQ(seen.back()->id, id);
  EXPECT_EQ(waitForEmission(payroll().watchAllConfigs()).size(), 2u);

  EXPECT_EQ(runUntilComplete(payroll().deleteConfig(id)), 0);  // by user, not by row id
  EXPECT_EQ(runUntilComplete(payroll().deleteConfig("bruno")), 1);
  runUntil([&] { return !seen.back().has_value(); }, 5s, "deletion not seen");
  EXPECT_EQ(runUntilComplete(payroll().getConfigForUser("bruno")), std::nullopt);
}

TEST_F(PayrollDaoTest, TwoSettingsRowsForOneUserFailTheRead) {
  // Inserts straight into the table, because upsertConfig would find the first row and update it.
  // The table accepts both rows, so it is the upsert that keeps one per user.
  runUntilComplete(db->employeePayrollConfig().insert(EmployeePayrollConfigCompanion::insert("ana", PayPeriod::weekly)));
  runUntilComplete(db->employeePayrollConfig().insert(EmployeePayrollConfigCompanion::insert("ana", PayPeriod::monthly)));
  // The read fails instead of choosing one of the two rows.
  EXPECT_THROW(runUntilComplete(payroll().getConfigForUser("ana")), std::runtime_error);
}

}  // namespace
}  // namespace tarvex
