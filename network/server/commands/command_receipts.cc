// SPDX-License-Identifier: MIT
#include "network/server/commands/command_receipts.h"

#include "data/daos/whole_table_reads.h"
#include "data/session/database_session.h"
#include "data/tables/table_writes.h"

namespace tarvex {

// Filters on command_id, the unique key, so at most one row can match; none comes back when no
// receipt was written for this command.
std::optional<ProtectedMutationReceipt> findCommandReceipt(DatabaseSession& session, const std::string& commandId) {
  return rowWhereOn<ProtectedMutationReceipt>(session, protectedMutationReceiptsTableInfo(),
                                              {.where = {{"command_id", commandId}}});
}

void insertCommandReceipt(DatabaseSession& session, const std::string& commandId, const std::string& fingerprint,
                          const std::optional<std::string>& resultEntityId,
                          const std::optional<std::string>& resultData) {
  const ProtectedMutationReceiptsCompanion values = ProtectedMutationReceiptsCompanion::insert(
      commandId, fingerprint, {.resultEntityId = resultEntityId, .resultData = resultData});
  ColumnValues columns = values.toColumns();
  // The caller passes neither the row's own id nor its creation time. The defaults must be in the
  // columns before the integrity check and the insert, which both work on the same set.
  addClientDefaults(protectedMutationReceiptsTableInfo(), columns, session.stamps());
  checkIntegrity(protectedMutationReceiptsTableInfo(), columns, /*inserting=*/true,
                 [&values] { return values.toString(); });
  insertRow(session, protectedMutationReceiptsTableInfo(), columns);
  // Reached only after a successful insert: a second receipt for the same command id fails above,
  // and no write is noted.
  session.noteWrites({"protected_mutation_receipts"});
}

}  // namespace tarvex
