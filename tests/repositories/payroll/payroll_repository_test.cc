// SPDX-License-Identifier: MIT
// The payroll over a real database file: a run is created with its lines in
// one transaction, paid from its stored lines with one expense handed over
// like any expense, locked while paid, and reverted only by an administrator
// with a reason, refused (typed, nothing changed) when its expense changed.
#include <gtest/gtest.h>

#include "core/async/spawn.h"
#include "core/l10n/refusal.h"
#include "data/daos/expenses_dao.h"
#include "network/sync/sync_operation_mode.h"
#include "repositories/payroll/local_payroll_repository.h"
#include "repositories/payroll/payroll_repository_provider.h"
#include "repositories/support/repository_fixture.h"
#include "support/failure_of.h"
#include "support/main_loop_runner.h"

namespace tarvex::testing {
namespace {

// What two steps started together answered: the payment, and the line edit's refusal.
struct PayrollRace {
  // Stays empty unless the payment completes.
  std::optional<PayrollPayment> payment;
  // Stays empty if the deletion goes through, so an unrefused edit shows up as a missing value.
  std::optional<RefusalKind> editRefused;
  // Each step adds one when it ends; 2 means both are over.
  int finished = 0;
};

// The parameters are taken by value because the coroutine outlives the call that starts it, and
// its frame must own what it uses after the first suspension. Nothing is caught: a payment that
// throws never adds to `finished`, so the wait for 2 cannot be met.
Task<void> payInRace(std::shared_ptr<PayrollRepository> payroll, std::string runId, std::shared_ptr<PayrollRace> race) {
  auto paying = payroll->payRun(runId, "Nómina r1");
  race->payment = co_await std::move(paying);
  ++race->finished;
}

Task<void> deleteInRace(std::shared_ptr<PayrollRepository> payroll, std::string lineId,
                        std::shared_ptr<PayrollRace> race) {
  // A refusal is an expected answer here, so it is recorded and the step still counts as finished.
  // An exception of another type leaves the coroutine before the count.
  try {
    auto removing = payroll->deleteItem(lineId);
    co_await std::move(removing);
  } catch (const Refusal& refusal) {
    race->editRefused = refusal.kind();
  }
  ++race->finished;
}

// Tells which refusal a step ended in. Exceptions that are not a Refusal pass through to the test.
RefusalKind payrollRefusalOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const Refusal& refusal) {
    return refusal.kind();
  }
  ADD_FAILURE() << "no refusal";
  // A return value is needed even when nothing was refused. It cannot make a test that expects
  // notPermitted pass, because the failure is already recorded.
  return RefusalKind::notPermitted;
}

class PayrollRepositoryTest : public ::testing::Test {
 protected:
  PayrollRepositoryTest() { fixture.addUser("ana", UserRole::cashier); }

  // Stores a run, always under the id "r1", so a second call in one test needs the first run
  // deleted. The default status is confirmed, which lets a test go straight to the payment.
  std::string runWithLines(std::vector<double> amounts, PayrollStatus status = PayrollStatus::confirmed) {
    std::vector<PayrollItemsCompanion> lines;
    // Each line gets its own second, 1, 2, 3 and so on, so no two tie on creation time. The tests
    // address lines by position, such as lines(id)[1] for the second amount.
    std::int64_t second = 1;
    for (double amount : amounts) {
      // The run id is left empty because the run does not exist yet; createRun puts its own id
      // into the lines.
      lines.push_back(PayrollItemsCompanion::insert("", PayrollConcept::fixedSalary, amount,
                                                    {.createdAt = DateTime::fromSeconds(second++)}));
    }
    const std::string id = runUntilComplete(payroll->createRun(
        PayrollRunsCompanion::insert("ana", DateTime::fromSeconds(1000), DateTime::fromSeconds(2000), status,
                                     {.id = "r1"}),
        std::move(lines)));
    // Forgets what was recorded up to here, so that calls[0] in a test is the first hand-over of
    // the test's own steps.
    fixture.interceptor->clear();
    return id;
  }
  // Reads the stored row through the DAO, past the repository under test. The id must be that of a
  // stored run, as the optional is dereferenced without a check.
  PayrollRun run(const std::string& id) { return *runUntilComplete(fixture.db().payrollDao().getRunById(id)); }
  std::vector<PayrollItem> lines(const std::string& id) {
    return runUntilComplete(fixture.db().payrollDao().getItemsForRun(id));
  }
  std::vector<Expense> expenses() { return runUntilComplete(fixture.db().expensesDao().getAllExpenses()); }

  // Declared before `payroll`, which is read from it while the members are initialised; the
  // constructor body then adds the user to a finished fixture.
  RepositoryFixture fixture;
  std::shared_ptr<PayrollRepository> payroll = fixture.read(payrollRepositoryProvider);
};

TEST_F(PayrollRepositoryTest, ARunIsCreatedWithItsLinesInOneTransactionOrNotAtAll) {
  const std::string id = runWithLines({1000, 250.5}, PayrollStatus::draft);
  EXPECT_EQ(run(id).status, PayrollStatus::draft);
  ASSERT_EQ(lines(id).size(), 2u);
  EXPECT_EQ(lines(id)[0].runId, id);
  EXPECT_TRUE(fixture.interceptor->methods().empty());  // runs stay on the device

  // A line that cannot be stored (a second line under the first one's id) takes the run back with it.
  const std::string taken = lines(id)[0].id;
  EXPECT_ANY_THROW(runUntilComplete(payroll->createRun(
      PayrollRunsCompanion::insert("ana", DateTime::fromSeconds(3000), DateTime::fromSeconds(4000),
                                   PayrollStatus::draft, {.id = "r2"}),
      {PayrollItemsCompanion::insert("", PayrollConcept::bonus, 5),
       PayrollItemsCompanion::insert("", PayrollConcept::bonus, 6, {.id = taken})})));
  EXPECT_FALSE(runUntilComplete(fixture.db().payrollDao().getRunById("r2")).has_value());
  // The line of 5 could be stored on its own, so finding no lines shows that the whole set was
  // undone and not just the failing one.
  EXPECT_EQ(lines("r2").size(), 0u);
}

TEST_F(PayrollRepositoryTest, PayingBooksTheSumOfTheStoredLinesOnceWithTheEmployeeAsPayee) {
  const std::string id = runWithLines({1000, 100, 50});
  // A line changed just before the payment is paid as it is stored.
  runUntilComplete(payroll->updateItemAmount(lines(id)[1].id, 150));
  const PayrollPayment payment = runUntilComplete(payroll->payRun(id, "Nómina r1"));

  // 1000 + 150 + 50; the amounts the run was created with would have given 1150.
  EXPECT_EQ(payment.total, 1200);
  ASSERT_EQ(expenses().size(), 1u);
  const Expense booked = expenses()[0];
  EXPECT_EQ(booked.id, payment.expenseId);
  EXPECT_EQ(booked.category, "Payroll");
  EXPECT_EQ(booked.description, "Nómina r1");
  EXPECT_EQ(booked.amount, 1200);
  EXPECT_EQ(booked.userId, "ana");
  EXPECT_EQ(booked.paidToUserId, std::optional<std::string>("ana"));
  EXPECT_EQ(run(id).status, PayrollStatus::paid);
  EXPECT_EQ(run(id).generatedExpenseId, std::optional<std::string>(payment.expenseId));
  EXPECT_TRUE(run(id).paidAt.has_value());
  // The expense is handed over like any expense; the run is not.
  ASSERT_EQ(fixture.interceptor->methods(), std::vector<std::string>{"create expense"});
  // The first recorded call carries the expense row itself, so the other side receives the same
  // total as the one stored here.
  EXPECT_EQ(fixture.interceptor->calls[0].args["row"]["amount"], 1200.0);

  // A retried payment books nothing more and answers the first one.
  EXPECT_EQ(runUntilComplete(payroll->payRun(id, "Nómina r1")), payment);
  EXPECT_EQ(expenses().size(), 1u);
  EXPECT_EQ(fixture.interceptor->methods().size(), 1u);
}

TEST_F(PayrollRepositoryTest, ALineDeletedWhileThePaymentIsWrittenIsRefusedAndTheExpenseIsTheLinesSum) {
  const std::string id = runWithLines({1000, 100});
  const std::string bonus = lines(id)[1].id;
  auto race = std::make_shared<PayrollRace>();
  // Asked for one after the other without waiting, as a click on delete during the payment.
  spawn(payInRace(payroll, id, race));
  // Spawned second, so the payment is already asked for when the deletion comes. The checks below
  // count on this order: the payment succeeds and the deletion is the one refused.
  spawn(deleteInRace(payroll, bonus, race));
  // Neither task is awaited, so the test has to drive the loop itself until both have finished.
  runUntil([&] { return race->finished == 2; }, std::chrono::seconds(5), "both steps");
  ASSERT_TRUE(race->payment.has_value());
  EXPECT_EQ(race->editRefused, std::optional<RefusalKind>(RefusalKind::payrollRunLocked));
  EXPECT_EQ(lines(id).size(), 2u);
  ASSERT_EQ(expenses().size(), 1u);
  // 1000 + 100, matching the two lines still stored. A deletion that slipped in would leave lines
  // worth 1000 under an expense of 1100.
  EXPECT_EQ(expenses()[0].amount, 1100);
}

TEST_F(PayrollRepositoryTest, APaidRunsLinesAreLockedAndARunWithNothingToPayIsRefused) {
  const std::string empty = runWithLines({});
  // An existing run without lines and an unknown run id are told apart by the kind of refusal, and
  // neither books anything.
  EXPECT_EQ(payrollRefusalOf([&] { runUntilComplete(payroll->payRun(empty, "x")); }), RefusalKind::payrollNothingToPay);
  EXPECT_EQ(payrollRefusalOf([&] { runUntilComplete(payroll->payRun("nobody", "x")); }), RefusalKind::payrollRunNotFound);
  EXPECT_EQ(expenses().size(), 0u);
  // Frees the id "r1", which the next runWithLines uses again.
  runUntilComplete(fixture.db().payrollDao().deleteRun(empty));

  const std::string id = runWithLines({300});
  runUntilComplete(payroll->payRun(id, "Nómina r1"));
  const std::string line = lines(id)[0].id;
  // Changing, deleting and adding a line are tried in turn, since each is a separate way to make
  // the lines differ from the expense already booked.
  EXPECT_EQ(payrollRefusalOf([&] { runUntilComplete(payroll->updateItemAmount(line, 1)); }), RefusalKind::payrollRunLocked);
  EXPECT_EQ(payrollRefusalOf([&] { runUntilComplete(payroll->deleteItem(line)); }), RefusalKind::payrollRunLocked);
  EXPECT_EQ(payrollRefusalOf([&] {
              runUntilComplete(payroll->addItem(PayrollItemsCompanion::insert(id, PayrollConcept::bonus, 5)));
            }),
            RefusalKind::payrollRunLocked);
  ASSERT_EQ(lines(id).size(), 1u);
  EXPECT_EQ(lines(id)[0].amount, 300);
}

TEST_F(PayrollRepositoryTest, RevertingNeedsAnAdministratorAndAReasonAndRemovesTheExpense) {
  const std::string id = runWithLines({1000, 250.5});
  const PayrollPayment payment = runUntilComplete(payroll->payRun(id, "Nómina r1"));
  // Drops the payment's own "create expense", so that the only call checked further down is the
  // revert's.
  fixture.interceptor->clear();

  // The manager gives a valid reason, so the role alone causes this refusal; next, the
  // administrator gives only blanks, so the reason alone causes that one.
  fixture.signIn(UserRole::manager, "m1", "Marta");
  EXPECT_EQ(payrollRefusalOf([&] { runUntilComplete(payroll->revertPayRun(id, "error")); }), RefusalKind::notPermitted);
  fixture.signIn(UserRole::admin);
  EXPECT_EQ(payrollRefusalOf([&] { runUntilComplete(payroll->revertPayRun(id, "   ")); }), RefusalKind::reasonRequired);
  // Both refusals must come before any write: the run is still paid, its expense stands and
  // nothing was handed over.
  EXPECT_EQ(run(id).status, PayrollStatus::paid);
  EXPECT_EQ(expenses().size(), 1u);
  EXPECT_TRUE(fixture.interceptor->methods().empty());

  runUntilComplete(payroll->revertPayRun(id, "  pagada dos veces "));
  EXPECT_EQ(expenses().size(), 0u);
  const PayrollRun reverted = run(id);
  // The run goes back to confirmed and not to draft, with the expense id and the payment time
  // cleared, which makes it payable again.
  EXPECT_EQ(reverted.status, PayrollStatus::confirmed);
  EXPECT_FALSE(reverted.generatedExpenseId.has_value());
  EXPECT_FALSE(reverted.paidAt.has_value());
  ASSERT_EQ(fixture.interceptor->methods(), std::vector<std::string>{"delete expense"});
  EXPECT_EQ(fixture.interceptor->calls[0].args["id"], payment.expenseId);
  // The reason is handed over without its surrounding spaces.
  EXPECT_EQ(fixture.interceptor->calls[0].args["reason"], "pagada dos veces");
  // Confirmed again, its lines can change and it can be paid anew.
  runUntilComplete(payroll->updateItemAmount(lines(id)[1].id, 200));
  // 1000 + 200. The first payment was 1250.5, so this total also shows that payRun booked a new
  // payment and did not answer with the reverted one.
  EXPECT_EQ(runUntilComplete(payroll->payRun(id, "Nómina r1")).total, 1200);
}

TEST_F(PayrollRepositoryTest, ARevertAfterTheExpenseChangedOrWentIsRefusedAndChangesNothing) {
  // Signed in as administrator from the start, so that the refusals below come from the state of
  // the expense and not from the role.
  fixture.signIn(UserRole::admin);
  const std::string id = runWithLines({500});
  const PayrollPayment payment = runUntilComplete(payroll->payRun(id, "Nómina r1"));
  fixture.interceptor->clear();

  // Plain SQL changes the amount from 500 to 450 behind the repository's back, so the expense no
  // longer matches what the run paid.
  runUntilComplete(
      fixture.db().customStatement("UPDATE expenses SET amount = 450 WHERE id = '" + payment.expenseId + "'"));
  EXPECT_EQ(payrollRefusalOf([&] { runUntilComplete(payroll->revertPayRun(id, "error")); }),
            RefusalKind::payrollExpenseChanged);
  EXPECT_EQ(run(id).status, PayrollStatus::paid);
  ASSERT_EQ(expenses().size(), 1u);
  EXPECT_EQ(expenses()[0].amount, 450);

  // Deleted through the DAO, which hands nothing over; the empty record at the end therefore
  // speaks for the refused reverts alone.
  runUntilComplete(fixture.db().expensesDao().deleteExpense(payment.expenseId));
  EXPECT_EQ(payrollRefusalOf([&] { runUntilComplete(payroll->revertPayRun(id, "error")); }), RefusalKind::payrollExpenseGone);
  EXPECT_EQ(run(id).status, PayrollStatus::paid);
  // The run keeps naming the expense even though that row is gone, because a refused revert must
  // leave the run as it was.
  EXPECT_EQ(run(id).generatedExpenseId, std::optional<std::string>(payment.expenseId));
  EXPECT_TRUE(fixture.interceptor->methods().empty());
}

TEST_F(PayrollRepositoryTest, SettingsKeepOneRowPerEmployee) {
  const std::string first = runUntilComplete(payroll->upsertConfig(EmployeePayrollConfigCompanion::insert(
      "ana", PayPeriod::monthly, {.fixedAmount = std::optional<double>(1500.0)})));
  // This second call names only the employee and the period. It must find the row by the user id
  // and answer with the id that row already has.
  const std::string second = runUntilComplete(
      payroll->upsertConfig(EmployeePayrollConfigCompanion{.userId = "ana", .payPeriod = PayPeriod::weekly}));
  EXPECT_EQ(first, second);
  const EmployeePayrollConfigData config = *runUntilComplete(payroll->getConfigForUser("ana"));
  EXPECT_EQ(config.payPeriod, PayPeriod::weekly);
  // The 1500 of the first call survives because the second one leaves fixedAmount out; a write
  // that replaced the whole row would have cleared it.
  EXPECT_EQ(config.fixedAmount, std::optional<double>(1500.0));
  EXPECT_TRUE(fixture.interceptor->methods().empty());
}

TEST_F(PayrollRepositoryTest, AFailedExpenseHandOverReachesTheCallerAndThePaymentWithIt) {
  const std::string id = runWithLines({100});
  const PayrollStatus before = run(id).status;
  // Makes the next hand-over fail, which here is the one for the expense that payRun books.
  fixture.interceptor->failNext = true;
  EXPECT_EQ(failureOf([&] { runUntilComplete(payroll->payRun(id, "Nómina r1")); }), "hand-over failed");
  // The failure has to undo the payment as a whole. Otherwise the run would stand as paid, with an
  // expense that was never handed over.
  EXPECT_EQ(run(id).status, before);
  EXPECT_TRUE(expenses().empty());
}

TEST_F(PayrollRepositoryTest, EveryModeKeepsTheSameLocalRepository) {
  // Both setters have the same signature, so one loop can call each through a member pointer.
  for (auto setMode : {&SyncModeNotifier::setClientMode, &SyncModeNotifier::setServerMode}) {
    ((*fixture.read(syncModeProvider.notifier())).*setMode)();
    // Lets the container work through the mode change before the provider is read again.
    fixture.container->pump();
    // Compares pointers, so it must be the very same object and not just another local repository.
    EXPECT_EQ(fixture.read(payrollRepositoryProvider), payroll);
  }
  const std::string id = runWithLines({100});  // still this device's tables, in client mode too
  EXPECT_EQ(run(id).status, PayrollStatus::confirmed);
}

}  // namespace
}  // namespace tarvex::testing
