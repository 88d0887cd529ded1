// SPDX-License-Identifier: MIT
// The replica rules of expenses, fixed expenses and payroll (runs, lines and
// each employee's settings). Payroll arrives only as changes: a snapshot
// carries none of it, so these changes are always applied.
#include <optional>
#include <string>
#include <vector>

#include "data/daos/dao_rows.h"
#include "data/daos/payroll_dao.h"
#include "data/session/database_session.h"
#include "data/tables/employee_payroll_config.h"
#include "data/tables/expenses.h"
#include "data/tables/fixed_expenses.h"
#include "data/tables/payroll_items.h"
#include "data/tables/payroll_runs.h"
#include "network/client/replica_reading.h"
#include "network/client/replica_rules.h"

namespace tarvex {
namespace {

using namespace replica_reading;

// The recipient of an expense is not replicated: a stored one stays.
void upsertExpense(DatabaseSession& session, const Json& row, const ReplicaApply& apply) {
  const std::optional<std::string> id = rowId(row);
  if (!id) return;
  upsertByIdOn(session, expensesTableInfo(), expenseValues(row, *id, serverRowReading(apply.now)), "upsertExpense");
}

void upsertFixedExpense(DatabaseSession& session, const Json& row, const ReplicaApply& apply) {
  const std::optional<std::string> id = rowId(row);
  if (!id) return;
  upsertByIdOn(session, fixedExpensesTableInfo(), fixedExpenseValues(row, *id, serverRowReading(apply.now)),
               "upsertFixedExpense");
}

// updated_at is not given: a replaced run keeps its own.
void upsertPayrollRun(DatabaseSession& session, const Json& row, const ReplicaApply& apply) {
  const std::optional<std::string> id = rowId(row);
  if (!id) return;
  upsertGivenColumnsByIdOn(session, payrollRunsTableInfo(), payrollRunValues(row, *id, apply.now), "upsertRun");
}

void upsertPayrollItem(DatabaseSession& session, const Json& row, const ReplicaApply& apply) {
  const std::optional<std::string> id = rowId(row);
  if (!id) return;
  upsertGivenColumnsByIdOn(session, payrollItemsTableInfo(), payrollItemValues(row, *id, apply.now), "upsertItem");
}

// One row per user: the user's stored row takes the change's id and columns.
void upsertPayrollConfig(DatabaseSession& session, const Json& row, const ReplicaApply& apply) {
  const std::optional<std::string> id = rowId(row);
  if (!id) return;
  PayrollDao::upsertConfigOn(session, payrollConfigValues(row, *id, apply.now));
}

// The settings are the user's: a delete names the user in its data.
void applyPayrollConfig(DatabaseSession& session, const Operation& op, const ReplicaApply& apply) {
  if (op.type == OperationType::delete_) {
    const std::string userId = op.data ? optionalText(*op.data, "userId").value_or("") : std::string();
    PayrollDao::deleteConfigOn(session, userId);
    return;
  }
  if (!op.data) return;
  upsertPayrollConfig(session, *op.data, apply);
}

}  // namespace

namespace replica_rules {

const std::vector<ReplicaRule>& financeRules() {
  static const std::vector<ReplicaRule> rules = {
      tableRowRule<expensesTableInfo, upsertExpense>(EntityType::expense),
      tableRowRule<fixedExpensesTableInfo, upsertFixedExpense>(EntityType::fixedExpense),
      commonRule<PayrollDao::deleteRunOn, upsertPayrollRun>(EntityType::payrollRun),
      tableRowRule<payrollItemsTableInfo, upsertPayrollItem>(EntityType::payrollItem),
      {EntityType::payrollConfig, applyPayrollConfig, upsertPayrollConfig},
  };
  return rules;
}

}  // namespace replica_rules
}  // namespace tarvex
