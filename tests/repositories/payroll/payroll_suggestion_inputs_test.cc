// SPDX-License-Identifier: MIT
// What the suggested lines are computed from, read from a real database
// file: the turns the employee opened from the period start to the end of the
// period end's day (one started before the period is not read), the sales the
// employee served within the period, and the settings.
#include <gtest/gtest.h>

#include <algorithm>

#include "repositories/payroll/payroll_repository_provider.h"
#include "repositories/support/repository_fixture.h"
#include "support/main_loop_runner.h"

namespace tarvex::testing {
namespace {

TEST(PayrollSuggestionInputs, TurnsAndSalesOfTheEmployeeWithinThePeriod) {
  RepositoryFixture fixture;
  fixture.addUser("ana", UserRole::cashier);
  fixture.addUser("bea", UserRole::cashier);
  auto payroll = fixture.read(payrollRepositoryProvider);
  runUntilComplete(payroll->upsertConfig(EmployeePayrollConfigCompanion::insert("ana", PayPeriod::monthly)));
  // Period 10000 … 20000; turns by start time.
  runUntilComplete(fixture.db().customStatement(
      "INSERT INTO working_turns (id, opened_by_user_id, start_time, end_time, initial_cash) VALUES "
      "('before', 'ana', 9000, 12000, 0), ('in1', 'ana', 11000, 18199, 0), ('in2', 'ana', 15000, NULL, 0), "
      "('late', 'ana', 19000, 30000, 0), ('bea', 'bea', 12000, 13000, 0);"
      "INSERT INTO sales (id, total, amount_paid, change, working_turn_id, served_by_user_id, created_at) VALUES "
      "('s1', 100, 100, 0, 'in1', 'ana', 10000), ('s2', 50.5, 50.5, 0, 'in1', 'ana', 20000), "
      "('s3', 7, 7, 0, 'in1', 'ana', 20001), ('s4', 900, 900, 0, 'bea', 'bea', 12500);"));

  const PayrollSuggestionInputs inputs = runUntilComplete(
      payroll->suggestionInputs("ana", DateTime::fromSeconds(10000), DateTime::fromSeconds(20000)));
  ASSERT_TRUE(inputs.config.has_value());
  EXPECT_EQ(inputs.config->userId, "ana");
  std::vector<std::string> turns;
  for (const WorkingTurn& turn : inputs.turns) turns.push_back(turn.id);
  std::sort(turns.begin(), turns.end());
  EXPECT_EQ(turns, (std::vector<std::string>{"in1", "in2", "late"}));
  EXPECT_EQ(inputs.salesTotal, 150.5);

  const PayrollSuggestionInputs nobody = runUntilComplete(
      payroll->suggestionInputs("nobody", DateTime::fromSeconds(10000), DateTime::fromSeconds(20000)));
  EXPECT_FALSE(nobody.config.has_value());
  EXPECT_TRUE(nobody.turns.empty());
  EXPECT_EQ(nobody.salesTotal, 0);
}

}  // namespace
}  // namespace tarvex::testing
