// SPDX-License-Identifier: MIT
#include "data/daos/steps/replica_wipe.h"

#include <string>
#include <vector>

#include "data/session/database_session.h"

namespace tarvex {

// Clears a replica's tables by plain DELETE statements and removes payroll rows whose user is
// gone.
void emptyTablesOn(DatabaseSession& session, std::span<const std::string_view> tables,
                   std::span<const std::string_view> keptSettingKeys) {
  // SQLite drops this setting at every commit or rollback, so it has to be set within each
  // transaction that needs it.
  session.execute("PRAGMA defer_foreign_keys = ON");
  for (const std::string_view table : tables) {
    if (table == "app_settings") {
      std::string sql = "DELETE FROM app_settings WHERE key NOT IN (";
      std::vector<sqlite::SqlValue> keys;
      for (const std::string_view key : keptSettingKeys) {
        // Two kept keys give "NOT IN (?, ?)"; none gives "NOT IN ()", which SQLite accepts and
        // which deletes every setting.
        sql += keys.empty() ? "?" : ", ?";
        keys.emplace_back(std::string(key));
      }
      session.execute(sql + ")", keys);
    } else {
      session.execute("DELETE FROM \"" + std::string(table) + "\"");
    }
  }
}

void dropPayrollOfMissingUsersOn(DatabaseSession& session) {
  session.execute("DELETE FROM employee_payroll_config WHERE user_id NOT IN (SELECT id FROM users)");
  // Items go before their runs, since the subquery finds them through the runs' rows.
  session.execute(
      "DELETE FROM payroll_items WHERE run_id IN (SELECT id FROM payroll_runs WHERE user_id NOT IN (SELECT id FROM users))");
  session.execute("DELETE FROM payroll_runs WHERE user_id NOT IN (SELECT id FROM users)");
}

}  // namespace tarvex
