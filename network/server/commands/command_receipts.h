// SPDX-License-Identifier: MIT
#pragma once
// The receipts of committed commands (protected_mutation_receipts): one per
// command id, written in the transaction of the command's rows, never deleted.
// Worker-side.
#include <optional>
#include <string>

#include "data/tables/protected_mutation_receipts.h"

namespace tarvex {

class DatabaseSession;

std::optional<ProtectedMutationReceipt> findCommandReceipt(DatabaseSession& session, const std::string& commandId);

/// Inserts the receipt (a new id, created now). A second receipt for the same
/// command id fails on the unique key.
void insertCommandReceipt(DatabaseSession& session, const std::string& commandId, const std::string& fingerprint,
                          const std::optional<std::string>& resultEntityId,
                          const std::optional<std::string>& resultData);

}  // namespace tarvex
