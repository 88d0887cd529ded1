// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>

#include "data/daos/expenses_dao.h"
#include "network/sync/sync_operation_mode.h"
#include "repositories/payroll/local_payroll_repository.h"
#include "repositories/payroll/payroll_repository_provider.h"
#include "repositories/support/repository_fixture.h"
#include "support/failure_of.h"
#include "support/main_loop_runner.h"

namespace tarvex::testing {
namespace {

class PayrollRepositoryTest : public ::testing::Test {
 protected:
  PayrollRepositoryTest() { fixture.addUser("ana", UserRole::cashier); }

  std::string confirmedRunWithLines(double first, double second) {
    const std::string id = runUntilComplete(payroll->createRun(PayrollRunsCompanion::insert(
        "ana", DateTime::fromSeconds(1000), DateTime::fromSeconds(2000), PayrollStatus::draft, {.id = "r1"})));
    runUntilComplete(payroll->addItem(PayrollItemsCompanion::insert(id, PayrollConcept::fixedSalary, first,
                                                                    {.createdAt = DateTime::fromSeconds(1)})));
    runUntilComplete(payroll->addItem(
        PayrollItemsCompanion::insert(id, PayrollConcept::bonus, second, {.createdAt = DateTime::fromSeconds(2)})));
    runUntilComplete(payroll->updateRunStatus(id, PayrollStatus::confirmed));
    fixture.interceptor->clear();
    return id;
  }
  PayrollRun run(const std::string& id) { return *runUntilComplete(fixture.db().payrollDao().getRunById(id)); }
  std::vector<Expense> expenses() { return runUntilComplete(fixture.db().expensesDao().getAllExpenses()); }

  RepositoryFixture fixture;
  std::shared_ptr<PayrollRepository> payroll = fixture.read(payrollRepositoryProvider);
};

TEST_F(PayrollRepositoryTest, ARunIsHandedOverAtCreationWithoutLinesAndAtEachStatusChangeWithThem) {
  const std::string id = runUntilComplete(payroll->createRun(PayrollRunsCompanion::insert(
      "ana", DateTime::fromSeconds(1000), DateTime::fromSeconds(2000), PayrollStatus::draft, {.id = "r1"})));
  EXPECT_EQ(id, "r1");
  const std::string line =
      runUntilComplete(payroll->addItem(PayrollItemsCompanion::insert(id, PayrollConcept::manual, 10)));
  runUntilComplete(payroll->updateItemAmount(line, 12));
  EXPECT_EQ(runUntilComplete(payroll->deleteItem("nobody")), 0);
  runUntilComplete(payroll->updateRunStatus(id, PayrollStatus::confirmed));

  ASSERT_EQ(fixture.interceptor->methods(), (std::vector<std::string>{"syncPayrollRun", "syncPayrollRun"}));
  const auto& created = fixture.interceptor->calls[0].args;
  EXPECT_EQ(created["isUpdate"], false);
  EXPECT_EQ(created["items"], Json::array());
  EXPECT_EQ(created["run"]["status"], "draft");
  const auto& confirmed = fixture.interceptor->calls[1].args;
  EXPECT_EQ(confirmed["isUpdate"], true);
  EXPECT_EQ(confirmed["reason"], nullptr);
  EXPECT_EQ(confirmed["run"]["status"], "confirmed");
  ASSERT_EQ(confirmed["items"].size(), 1u);
  EXPECT_EQ(confirmed["items"][0]["amount"], 12.0);
}

TEST_F(PayrollRepositoryTest, ALineTakenOffARunHandsTheRunOverWithThatLineAsRemoved) {
  const std::string id = confirmedRunWithLines(1000, 250.5);
  const std::vector<PayrollItem> lines = runUntilComplete(fixture.db().payrollDao().getItemsForRun(id));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(runUntilComplete(payroll->deleteItem(lines[0].id)), 1);
  ASSERT_EQ(fixture.interceptor->methods(), std::vector<std::string>{"syncPayrollRun"});
  const auto& handed = fixture.interceptor->calls[0].args;
  EXPECT_EQ(handed["isUpdate"], true);
  EXPECT_EQ(handed["removedItemIds"], Json::array({lines[0].id}));
  ASSERT_EQ(handed["items"].size(), 1u);
  EXPECT_EQ(handed["items"][0]["id"], lines[1].id);
}

TEST_F(PayrollRepositoryTest, PayingBooksOneExpenseThenHandsOverThePaidRunAndARetryBooksNoSecond) {
  const std::string id = confirmedRunWithLines(1000, 250.5);
  const std::string expenseId = runUntilComplete(payroll->payRun(id, "ana", 1250.5, "Nómina r1"));

  ASSERT_EQ(expenses().size(), 1u);
  EXPECT_EQ(expenses()[0].id, expenseId);
  EXPECT_EQ(expenses()[0].category, "Payroll");
  EXPECT_EQ(expenses()[0].amount, 1250.5);
  EXPECT_EQ(expenses()[0].paidToUserId, "ana");
  EXPECT_EQ(run(id).status, PayrollStatus::paid);
  EXPECT_EQ(run(id).generatedExpenseId, expenseId);
  EXPECT_TRUE(run(id).paidAt.has_value());

  ASSERT_EQ(fixture.interceptor->methods(), std::vector<std::string>{"syncPayrollRun"});
  const auto& paid = fixture.interceptor->calls[0].args;
  EXPECT_EQ(paid["isUpdate"], true);
  EXPECT_EQ(paid["run"]["status"], "paid");
  EXPECT_EQ(paid["run"]["generatedExpenseId"], expenseId);
  EXPECT_EQ(paid["items"].size(), 2u);

  EXPECT_EQ(runUntilComplete(payroll->payRun(id, "ana", 1250.5, "Nómina r1")), expenseId);
  EXPECT_EQ(expenses().size(), 1u);
}

TEST_F(PayrollRepositoryTest, RevertingRemovesTheExpenseAndHandsOverTheReason) {
  const std::string id = confirmedRunWithLines(1000, 250.5);
  const std::string expenseId = runUntilComplete(payroll->payRun(id, "ana", 1250.5, "Nómina r1"));
  fixture.interceptor->clear();

  runUntilComplete(payroll->revertPayRun(id, expenseId, 1250.5, "pagado de más"));
  EXPECT_TRUE(expenses().empty());
  EXPECT_EQ(run(id).status, PayrollStatus::confirmed);
  EXPECT_EQ(run(id).generatedExpenseId, std::nullopt);
  EXPECT_EQ(run(id).paidAt, std::nullopt);
  ASSERT_EQ(fixture.interceptor->methods(), std::vector<std::string>{"syncPayrollRun"});
  EXPECT_EQ(fixture.interceptor->calls[0].args["reason"], "pagado de más");
  EXPECT_EQ(fixture.interceptor->calls[0].args["run"]["status"], "confirmed");
}

TEST_F(PayrollRepositoryTest, ARefusedRevertChangesNothingAndHandsNothingOver) {
  const std::string id = confirmedRunWithLines(100, 0);
  const std::string expenseId = runUntilComplete(payroll->payRun(id, "ana", 100, "Nómina r1"));
  Expense booked = expenses()[0];
  runUntilComplete(fixture.db().expensesDao().upsertExpense(
      ExpensesCompanion::insert(booked.category, booked.description, 90.0, booked.userId, {.id = expenseId})));
  fixture.interceptor->clear();

  EXPECT_EQ(failureOf([&] { runUntilComplete(payroll->revertPayRun(id, expenseId, 100, "motivo")); }),
            "El gasto asociado fue modificado; corrígelo en Gastos antes de revertir");
  runUntilComplete(fixture.db().expensesDao().deleteExpense(expenseId));
  EXPECT_EQ(failureOf([&] { runUntilComplete(payroll->revertPayRun(id, expenseId, 100, "motivo")); }),
            "El gasto asociado ya no existe");
  EXPECT_EQ(run(id).status, PayrollStatus::paid);
  EXPECT_TRUE(fixture.interceptor->calls.empty());
}

TEST_F(PayrollRepositoryTest, SettingsKeepOneRowPerEmployeeAndAreHandedOverAfterEachWrite) {
  const std::string first = runUntilComplete(payroll->upsertConfig(EmployeePayrollConfigCompanion::insert(
      "ana", PayPeriod::monthly, {.fixedAmount = std::optional<double>(1000.0)})));
  const std::string second =
      runUntilComplete(payroll->upsertConfig({.userId = "ana", .fixedAmount = std::optional<double>(1200.0)}));
  EXPECT_EQ(first, second);
  const EmployeePayrollConfigData config = *runUntilComplete(payroll->getConfigForUser("ana"));
  EXPECT_EQ(config.fixedAmount, 1200.0);
  EXPECT_EQ(runUntilComplete(payroll->getConfigForUser("nobody")), std::nullopt);

  ASSERT_EQ(fixture.interceptor->methods(), (std::vector<std::string>{"syncPayrollConfig", "syncPayrollConfig"}));
  EXPECT_EQ(fixture.interceptor->calls[1].args["config"], config.toJson());
}

TEST_F(PayrollRepositoryTest, AFailedHandOverReachesTheCallerAndThePaymentStays) {
  const std::string id = confirmedRunWithLines(100, 0);
  fixture.interceptor->failNext = true;
  EXPECT_EQ(failureOf([&] { runUntilComplete(payroll->payRun(id, "ana", 100, "Nómina r1")); }), "hand-over failed");
  EXPECT_EQ(run(id).status, PayrollStatus::paid);
  EXPECT_EQ(expenses().size(), 1u);
}

TEST_F(PayrollRepositoryTest, EveryModeKeepsTheSameLocalRepository) {
  for (auto setMode : {&SyncModeNotifier::setClientMode, &SyncModeNotifier::setServerMode}) {
    ((*fixture.read(syncModeProvider.notifier())).*setMode)();
    fixture.container->pump();
    EXPECT_EQ(fixture.read(payrollRepositoryProvider), payroll);
  }
  const std::string id = confirmedRunWithLines(100, 0);  // still this device's tables, in client mode too
  EXPECT_EQ(run(id).status, PayrollStatus::confirmed);
}

}  // namespace
}  // namespace tarvex::testing
