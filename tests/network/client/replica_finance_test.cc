// SPDX-License-Identifier: MIT
// Expenses, fixed expenses and payroll changes applied to a client's replica.
#include <gtest/gtest.h>

#include <string>

#include "data/models/fixed_expense_schedule.h"
#include "replica_fixture.h"
#include "support/failure_of.h"

namespace tarvex::testing {
namespace {

using enum OperationType;

// Applies finance changes through apply() and checks how missing, unknown and unreadable values
// are stored. Most of the fallbacks are silent: the row is written with a default in place of the
// given value, so the tests compare the stored text. The constructor stores u1, the user that the
// data refers to, and the tests need no shop rows.
class ReplicaFinanceTest : public ReplicaTest {
 protected:
  ReplicaFinanceTest() { exec("INSERT INTO users (id, name, password, role) VALUES ('u1', 'Ana', '', 'admin')"); }
  std::string text(const std::string& sql) { return std::get<std::string>(cell(sql)); }
};

TEST_F(ReplicaFinanceTest, AnExpenseKeepsItsRecipientAndAFixedExpenseGetsTheFrequencysSchedule) {
  apply(create, "expense", "e1", Json{{"id", "e1"}, {"description", "Luz"}, {"userId", "u1"}, {"amount", 30}});
  // The recipient is set directly because the change's data does not carry it; the update must
  // leave it alone. The missing category is stored as "Otro".
  exec("UPDATE expenses SET paid_to_user_id = 'u1'");
  apply(update, "expense", "e1", Json{{"id", "e1"}, {"description", "Luz y agua"}, {"userId", "u1"}});
  EXPECT_EQ(pairsOf("SELECT category, paid_to_user_id FROM expenses"), "Otro:u1");

  const auto fixed = [&](const char* id, Json extra) {
    Json data = {{"id", id}, {"description", "Renta"}, {"userId", "u1"}};
    data.update(extra);
    apply(create, "fixedExpense", id, data);
  };
  fixed("f1", {{"frequency", "weekly"}});
  // "fortnightly" is unknown and becomes monthly with interval 1. The default schedule follows the
  // stored frequency, not the given word.
  fixed("f2", {{"frequency", "fortnightly"}});
  // A schedule that comes with the data is kept as its exact text instead of the default.
  fixed("f3", {{"frequency", "daily"}, {"scheduleData", R"({"type":"daily","hours":[9]})"}});
  EXPECT_EQ(text("SELECT schedule_data FROM fixed_expenses WHERE id = 'f1'"),
            defaultScheduleText(FixedExpenseFrequency::weekly));
  EXPECT_EQ(pairsOf("SELECT frequency, frequency_interval FROM fixed_expenses WHERE id = 'f2'"), "monthly:1");
  EXPECT_EQ(text("SELECT schedule_data FROM fixed_expenses WHERE id = 'f2'"),
            defaultScheduleText(FixedExpenseFrequency::monthly));
  EXPECT_EQ(text("SELECT schedule_data FROM fixed_expenses WHERE id = 'f3'"), R"({"type":"daily","hours":[9]})");
}

TEST_F(ReplicaFinanceTest, PayrollChangesAreAppliedAndTheRunsDeleteTakesItsLines) {
  // Neither the unreadable periodStart nor the unknown status stops the run from being stored; the
  // status becomes "draft".
  apply(create, "payrollRun", "r1",
        Json{{"id", "r1"}, {"userId", "u1"}, {"periodStart", "no es fecha"}, {"status", "archived"}});
  // The unknown concept "tip" turns into "manual", while "bonus" is kept.
  apply(create, "payrollItem", "l1", Json{{"id", "l1"}, {"runId", "r1"}, {"concept", "tip"}, {"amount", 5}});
  apply(create, "payrollItem", "l2", Json{{"id", "l2"}, {"runId", "r1"}, {"concept", "bonus"}});
  EXPECT_EQ(text("SELECT status FROM payroll_runs"), "draft");
  EXPECT_EQ(pairsOf("SELECT id, concept FROM payroll_items ORDER BY id"), "l1:manual,l2:bonus");
  apply(update, "payrollRun", "r1", Json{{"id", "r1"}, {"userId", "u1"}, {"status", "paid"}});
  EXPECT_EQ(text("SELECT status FROM payroll_runs"), "paid");
  apply(delete_, "payrollItem", "l2");
  // l2 was deleted on its own, so only l1 is left to go with the run.
  apply(delete_, "payrollRun", "r1");
  EXPECT_EQ(count("payroll_runs"), 0);
  EXPECT_EQ(count("payroll_items"), 0);
}

TEST_F(ReplicaFinanceTest, PayrollSettingsAreTheUsersOneRow) {
  apply(create, "payrollConfig", "pc1", Json{{"id", "pc1"}, {"userId", "u1"}, {"payPeriod", "yearly"}});
  EXPECT_EQ(pairsOf("SELECT id, pay_period FROM employee_payroll_config"), "pc1:monthly");
  // The row is found by its user, so this change leaves one row, which takes the new id pc2 as
  // well as the new period.
  apply(update, "payrollConfig", "pc2", Json{{"id", "pc2"}, {"userId", "u1"}, {"payPeriod", "weekly"}, {"fixedAmount", 100}});
  EXPECT_EQ(pairsOf("SELECT id, pay_period FROM employee_payroll_config"), "pc2:weekly");
  apply(delete_, "payrollConfig", "pc2");  // without data it names no user
  EXPECT_EQ(count("employee_payroll_config"), 1);
  // The entity id matches nothing here; the userId in the data selects the row.
  apply(delete_, "payrollConfig", "whatever", Json{{"userId", "u1"}});
  EXPECT_EQ(count("employee_payroll_config"), 0);
}

}  // namespace
}  // namespace tarvex::testing
