// SPDX-License-Identifier: MIT
#pragma once
// One reader per entity type: the table companion that the entity JSON
// states, read key by key with the strict readings of command data (a value
// of another JSON kind, or a required key that is missing, fails with
// std::invalid_argument naming the key). The server's plain writes read a
// terminal's command with them, the replica the server's own rows; where the
// two read a key differently, the origin of the data decides. The id is the
// caller's: each end takes it from its own place.
//
// Most readers are generated from their table's declaration
// (network/sync/entity_readers.h); these are the ones whose columns read in
// ways of their own.
#include <cstdint>
#include <optional>
#include <string>

#include "core/values/value_type.h"
#include "data/tables/audit_logs.h"
#include "data/tables/employee_payroll_config.h"
#include "data/tables/fixed_expenses.h"
#include "data/tables/payroll_items.h"
#include "data/tables/payroll_runs.h"
#include "data/tables/sale_items.h"
#include "network/sync/entity_readers.h"
#include "network/sync/entity_reading.h"

namespace tarvex::entity_data {

// A command names its product; the server's line of a deleted product has
// none. Only from the server: the discount columns.
SaleItemsCompanion saleItemValues(const Json& data, std::string id, DataOrigin origin);
FixedExpensesCompanion fixedExpenseValues(const Json& data, std::string id, const EntityReading& reading);
// `now`: the date of one the data leaves out or gives in no form a date reads in.
PayrollRunsCompanion payrollRunValues(const Json& data, std::string id, DateTime now);
PayrollItemsCompanion payrollItemValues(const Json& data, std::string id, DateTime now);
EmployeePayrollConfigCompanion payrollConfigValues(const Json& data, std::string id, DateTime now);

/// Only from the server: the reason. The user columns as the data states them.
AuditLogsCompanion auditLogValues(const Json& data, std::string id, const EntityReading& reading);

/// A cart line's write: its cart, its product and the quantity it is to hold.
struct CartLineChange {
  std::string cartInstanceId;
  std::string productId;
  std::int64_t quantity = 0;  ///< 0 or less: the line leaves the cart
};
/// None when the data names no cart or no product.
std::optional<CartLineChange> cartLineChangeOf(const Json& data);

}  // namespace tarvex::entity_data
