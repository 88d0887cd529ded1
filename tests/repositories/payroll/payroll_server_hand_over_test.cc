// SPDX-License-Identifier: MIT
// On a server, with the process's own interceptor: the expense a payroll
// payment books is logged for the connected terminals like any expense, and a
// revert logs its removal; the run, its lines and the settings stay off the
// change log. A local device logs nothing.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>

#include "core/security/password_hasher.h"
#include "data/database/app_database.h"
#include "data/providers/auth_provider.h"
#include "data/providers/database_providers.h"
#include "data/providers/preferences_provider.h"
#include "data/tables/users.h"
#include "network/sync/sync_operation_mode.h"
#include "repositories/payroll/payroll_repository_provider.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"

namespace tarvex {
namespace {

using testing::runUntilComplete;

class PayrollServerHandOverTest : public ::testing::Test {
 protected:
  PayrollServerHandOverTest() {
    const std::filesystem::path prefs = folder.path() / "prefs";
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        databaseProvider.overrideWithValue(database),
        preferencesStoreProvider.overrideWith([prefs](Ref) { return PreferencesStore::open(prefs); })});
    runUntilComplete(database->users().insert(UsersCompanion::insert(
        "ana", PasswordHasher::hash("secret"), {.id = std::string("u-ana"), .role = UserRole::admin})));
    container->read(authProvider.notifier())
        ->setSignedInUser(UserViewModel{.id = "u-ana", .name = "ana", .role = UserRole::admin});
  }
  ~PayrollServerHandOverTest() override {
    container.reset();
    runUntilComplete(database->close());
  }

  std::string text(const std::string& sql) {
    const auto rows = runUntilComplete(database->customSelect("SELECT CAST((" + sql + ") AS TEXT)"));
    if (rows.empty() || sqlite::isNull(rows.front().at(0))) return {};
    return std::get<std::string>(rows.front().at(0));
  }
  /// The change-log rows after `seq`, as "op entity" in order, audit entries left out.
  std::string loggedSince(const std::string& seq) {
    return text("SELECT group_concat(op_type || ' ' || entity_type, ', ') FROM (SELECT op_type, entity_type FROM "
                "sync_logs WHERE id > " + seq + " AND entity_type != 'auditLog' ORDER BY id)");
  }
  std::string lastSeq() { return text("SELECT IFNULL(MAX(id), 0) FROM sync_logs"); }

  /// Creates, confirms, pays and reverts one run; the change-log rows of the
  /// settings, the run and its lines, then those of the payment, then of the revert.
  std::array<std::string, 3> payAndRevert(const std::string& runId) {
    auto payroll = container->read(payrollRepositoryProvider);
    std::string seq = lastSeq();
    runUntilComplete(payroll->upsertConfig(EmployeePayrollConfigCompanion::insert("u-ana", PayPeriod::monthly)));
    runUntilComplete(payroll->createRun(
        PayrollRunsCompanion::insert("u-ana", DateTime::fromSeconds(1000), DateTime::fromSeconds(2000),
                                     PayrollStatus::draft, {.id = runId}),
        {PayrollItemsCompanion::insert("", PayrollConcept::fixedSalary, 900)}));
    runUntilComplete(payroll->addItem(PayrollItemsCompanion::insert(runId, PayrollConcept::bonus, 100)));
    runUntilComplete(payroll->updateRunStatus(runId, PayrollStatus::confirmed));
    const std::string quiet = loggedSince(seq);
    seq = lastSeq();
    const std::string expense = runUntilComplete(payroll->payRun(runId, "Nómina " + runId)).expenseId;
    const std::string paid = loggedSince(seq);
    EXPECT_EQ(text("SELECT COUNT(*) FROM sync_logs WHERE entity_type = 'expense' AND entity_id = '" + expense + "'"),
              paid.empty() ? "0" : "1");
    seq = lastSeq();
    runUntilComplete(payroll->revertPayRun(runId, "pagada por error"));
    return {quiet, paid, loggedSince(seq)};
  }

  testing::TemporaryFolder folder;
  std::shared_ptr<AppDatabase> database =
      std::make_shared<AppDatabase>(AppDatabase::Options{(folder.path() / "db.sqlite").string(), nullptr, false});
  std::unique_ptr<ProviderContainer> container;
};

TEST_F(PayrollServerHandOverTest, OnAServerThePaymentsExpenseAndItsRemovalAreLoggedAndThePayrollIsNot) {
  container->read(syncModeProvider.notifier())->setServerMode();
  const auto [quiet, paid, reverted] = payAndRevert("r1");
  EXPECT_EQ(quiet, "");
  EXPECT_EQ(paid, "create expense");
  EXPECT_EQ(reverted, "delete expense");
  EXPECT_EQ(text("SELECT COUNT(*) FROM expenses"), "0");
  EXPECT_EQ(text("SELECT status FROM payroll_runs WHERE id = 'r1'"), "confirmed");
}

TEST_F(PayrollServerHandOverTest, ALocalDeviceLogsNothing) {
  const auto [quiet, paid, reverted] = payAndRevert("r1");
  EXPECT_EQ(quiet + paid + reverted, "");
}

}  // namespace
}  // namespace tarvex
