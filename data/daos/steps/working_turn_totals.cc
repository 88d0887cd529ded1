// SPDX-License-Identifier: MIT
#include "data/daos/steps/working_turn_totals.h"

#include "data/session/database_session.h"

namespace tarvex {

// Lets SQLite add both amounts to the stored totals in one UPDATE, so no total is read first and
// written back stale.
int addToWorkingTurnSales(DatabaseSession& session, const std::string& turnId, double amount, double taxAmount) {
  const sqlite::SqlValue args[] = {amount, taxAmount, turnId};
  return session.execute(
      "UPDATE working_turns SET accumulated_sales = accumulated_sales + ?, tax_amount = tax_amount + ? WHERE id = ?",
      args);
}

}  // namespace tarvex
