// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace tarvex {

class DatabaseSession;

/// Worker-side form of WorkingTurnsDao::updateWorkingTurnSales, for jobs that
/// move a turn's running totals inside a job of their own (editing a sale):
/// adds `amount` to accumulated_sales and `taxAmount` to tax_amount, negative
/// values lowering them, open or closed turn alike. The rows changed (0 for
/// an unknown turn); callers announce "working_turns".
int addToWorkingTurnSales(DatabaseSession& session, const std::string& turnId, double amount, double taxAmount);

}  // namespace tarvex
