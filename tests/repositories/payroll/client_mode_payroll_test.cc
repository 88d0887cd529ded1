// SPDX-License-Identifier: MIT
// Payroll stays on each device: a client terminal writes its runs and its
// employees' settings to its own database, whatever the mode. The expense a
// payment books goes to the server like any expense, and a revert takes it
// off the server again.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/providers/auth_provider.h"
#include "network/sync/sync_operation_mode.h"
#include "repositories/payroll/local_payroll_repository.h"
#include "repositories/payroll/payroll_repository_provider.h"
#include "repositories/support/remote_shop_fixture.h"

namespace tarvex {
namespace {

using testing::runUntilComplete;

class ClientModePayrollTest : public testing::RemoteShopFixture {};

TEST_F(ClientModePayrollTest, AClientWritesPayrollToItsOwnDatabase) {
  auto payroll = repository(payrollRepositoryProvider);
  ASSERT_NE(std::dynamic_pointer_cast<LocalPayrollRepository>(payroll), nullptr);

  const std::string run = runUntilComplete(payroll->createRun(PayrollRunsCompanion::insert(
      "u-ana", DateTime::parse("2026-03-01T00:00:00"), DateTime::parse("2026-03-31T00:00:00"), PayrollStatus::draft,
      {.id = "r1"})));
  runUntilComplete(payroll->addItem(PayrollItemsCompanion::insert(run, PayrollConcept::fixedSalary, 1250.5)));
  runUntilComplete(payroll->updateRunStatus(run, PayrollStatus::confirmed));
  const std::string expense = runUntilComplete(payroll->payRun(run, "Nómina r1")).expenseId;
  EXPECT_EQ(terminal->text("SELECT status || ' ' || generated_expense_id FROM payroll_runs WHERE id = 'r1'"),
            "paid " + expense);
  EXPECT_EQ(terminal->text("SELECT category || ' ' || amount FROM expenses WHERE id = '" + expense + "'"),
            "Payroll 1250.5");
  // The server has the expense, recorded for the employee, as any expense
  // (the wire's expense carries no payee); the run itself never went there.
  EXPECT_EQ(text("SELECT category || ' ' || amount || ' ' || user_id FROM expenses WHERE id = '" + expense + "'"),
            "Payroll 1250.5 u-ana");
  EXPECT_EQ(count("payroll_runs"), 0);

  // An administrator's revert removes it there too.
  terminal->container->read(authProvider.notifier())
      ->setSignedInUser(UserViewModel{.id = "u-ana", .name = "ana", .role = UserRole::admin});
  runUntilComplete(payroll->revertPayRun(run, "pagada por error"));
  EXPECT_EQ(terminal->text("SELECT status FROM payroll_runs WHERE id = 'r1'"), "confirmed");
  EXPECT_EQ(terminal->text("SELECT COUNT(*) FROM expenses WHERE id = '" + expense + "'"), "0");
  EXPECT_EQ(text("SELECT COUNT(*) FROM expenses WHERE id = '" + expense + "'"), "0");

  const std::string config = runUntilComplete(payroll->upsertConfig(EmployeePayrollConfigCompanion{
      .userId = "u-ana", .payPeriod = PayPeriod::monthly, .fixedAmount = std::optional<double>(1250.5)}));
  EXPECT_EQ(runUntilComplete(payroll->upsertConfig(EmployeePayrollConfigCompanion{
                .userId = "u-ana", .payPeriod = PayPeriod::weekly})),
            config);
  EXPECT_EQ(terminal->text("SELECT pay_period FROM employee_payroll_config WHERE user_id = 'u-ana'"), "weekly");
  const auto stored = runUntilComplete(payroll->getConfigForUser("u-ana"));
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->id, config);

  // The mode is no input of the payroll repository.
  terminal->container->read(syncModeProvider.notifier())->setLocalMode();
  EXPECT_EQ(repository(payrollRepositoryProvider), payroll);
}

}  // namespace
}  // namespace tarvex
