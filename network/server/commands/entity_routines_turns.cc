// SPDX-License-Identifier: MIT
// The plain writes of working turns and audit entries. A turn takes only the
// columns its data gives (its tax columns never, its sales total never from a
// client); an audit entry is appended
// only: a client may add one, under its own name, and never rewrite or remove
// one.
#include <optional>
#include <string>

#include "core/l10n/refusal.h"
#include "data/daos/dao_rows.h"
#include "data/daos/whole_table_reads.h"
#include "data/daos/working_turns_dao.h"
#include "data/enums/enum_support.h"
#include "data/session/database_session.h"
#include "data/tables/audit_logs.h"
#include "data/tables/table_writes.h"
#include "data/tables/working_turns.h"
#include "network/sync/command_data.h"
#include "network/sync/entity_data_reading.h"
#include "network/server/commands/custom_routine_support.h"
#include "network/server/commands/entity_routines.h"

namespace tarvex::entity_routines {
namespace {

using namespace command_data;
using namespace entity_data;

// A terminal's plain create of a turn keeps the rules of opening one: a role
// that may open turns, opened under its own user, and never a second open turn.
void checkTurnCreatedByPeer(DatabaseSession& session, WorkingTurnsCompanion& values, const ActorPrincipal& principal) {
  if (rowExistsOn(session, workingTurnsTableInfo(), values.id.value())) return;
  if (!mayOpenTurn(principal.role)) throw Refusal(RefusalKind::turnOpenNotPermitted);
  values.openedByUserId = principal.userId;
  const bool opensTurn = !values.endTime.present() || !values.endTime.value().has_value();
  if (opensTurn && WorkingTurnsDao::getOpenWorkingTurnOn(session)) throw Refusal(RefusalKind::turnAlreadyOpen);
}

bool auditEntryExists(DatabaseSession& session, const std::string& id) {
  return rowExistsOn(session, auditLogsTableInfo(), id);
}

}  // namespace

void workingTurn(DatabaseSession& session, const Operation& op, const ActorPrincipal* principal, DateTime) {
  writeByDataId(
      op,
      [&](const std::string& entityId) {
        const sqlite::SqlValue key[] = {entityId};
        deleteRows(session, workingTurnsTableInfo(), "id = ?", key);
        session.noteWrites({"working_turns", "working_turn_inventory_snapshots", "comandas", "comanda_items"});
      },
      [&](const Json& data, const std::string& id) {
        WorkingTurnsCompanion values = workingTurnValues(data, id, commandReadingAt(session.stamps().now()));
        // The turn's sales are the server's, added at each checkout: no client's data rewrites them.
        if (principal != nullptr) {
          values.accumulatedSales = ColumnValue<double>::absent();
          checkTurnCreatedByPeer(session, values, *principal);
        }
        upsertGivenColumnsByIdOn(session, workingTurnsTableInfo(), values, "workingTurn");
      });
}

void auditLog(DatabaseSession& session, const Operation& op, const ActorPrincipal* principal, DateTime) {
  // A signed-in client only ever appends; the server's own jobs (no principal) may tidy.
  if (op.type == OperationType::delete_) {
    if (principal != nullptr) throw Refusal(RefusalKind::notPermitted);
    const sqlite::SqlValue key[] = {op.entityId};
    deleteRows(session, auditLogsTableInfo(), "id = ?", key);
    session.noteWrites({"audit_logs"});
    return;
  }
  if (!op.data) return;
  const Json& data = *op.data;
  const std::string id = optionalText(data, "id").value_or(op.entityId);
  AuditLogsCompanion values = auditLogValues(data, id, commandReadingAt(session.stamps().now()));
  if (principal != nullptr) {
    if (auditEntryExists(session, id)) throw Refusal(RefusalKind::notPermitted);
    values.userId = std::optional<std::string>(principal->userId);
    values.userName = std::optional<std::string>(principal->userName);
    values.userRole = std::optional<UserRole>(principal->role);
  }
  upsertGivenColumnsByIdOn(session, auditLogsTableInfo(), values, "auditLog");
}

}  // namespace tarvex::entity_routines
