// SPDX-License-Identifier: MIT
// The plain writes of kitchen orders and their lines. A stored order takes
// only the transitions its data names (a status, a cancellation reason, a
// priority), forced past the transition table: a plain update of an order is
// the administrator's alone (command_authorization.cc), and the checked
// status changes are the custom actions'.
#include <optional>
#include <string>

#include "data/daos/comandas_dao.h"
#include "data/session/database_session.h"
#include "data/tables/comanda_items.h"
#include "data/tables/table_writes.h"
#include "network/sync/command_data.h"
#include "network/server/commands/entity_routines.h"

namespace tarvex::entity_routines {
namespace {

using namespace command_data;

const TableSet kOrdersAndLines{"comandas", "comanda_items"};

}  // namespace

// An id that is not stored yet becomes a new order; a stored one has only its status, cancellation
// reason and priority read from the data, so a changed area or turn sent for it is ignored.
void comanda(DatabaseSession& session, const Operation& op, const ActorPrincipal*, DateTime) {
  writeByDataId(
      op,
      [&](const std::string& entityId) {
        ComandasDao::deleteComandaOn(session, entityId);
        session.noteWrites(kOrdersAndLines);
      },
      [&](const Json& data, const std::string& id) {
        // The default serves only a new order. The update below tests for a sent "status" first,
        // so data without one never puts a stored order back to pendiente.
        const ComandaStatus status = memberOr(data, "status", ComandaStatus::pendiente);
        session.noteWrites(kOrdersAndLines);

        if (!ComandasDao::getComandaByIdOn(session, id)) {
          // The pre-sale id decides whether the data can create an order: {"status", "priority"}
          // sent for an unknown id ends here quietly, before the area and turn are required.
          const std::optional<std::string> preSaleId = optionalText(data, "preSaleId");
          if (!preSaleId) return;
          const std::string areaId = requiredText(data, "areaId");
          const std::string workingTurnId = requiredText(data, "workingTurnId");
          const CreateComandaOptions options{.dependsOnProductId = optionalText(data, "dependsOnProductId"),
                                             .id = id,
                                             .priority = optionalInteger(data, "priority"),
                                             .saleId = optionalText(data, "saleId"),
                                             .turnNumber = optionalInteger(data, "turnNumber")};
          ComandasDao::createComandaOn(session, areaId, {}, *preSaleId, status, workingTurnId, options);
          return;
        }
        constexpr bool force = true;
        if (holdsValue(data, "status")) {
          // A cancelado with a reason goes through the cancellation; without one it is a plain
          // status change. A reason sent beside another status is not read.
          if (status == ComandaStatus::cancelado && holdsValue(data, "cancellationReason")) {
            ComandasDao::cancelComandaOn(session, id, requiredText(data, "cancellationReason"), force);
          } else {
            ComandasDao::updateComandaStatusOn(session, id, status, force);
          }
        }
        // Independent of the status, so one command may change both. The test is for presence, not
        // value: a priority of 0 is still written.
        if (const std::optional<std::int64_t> priority = optionalInteger(data, "priority")) {
          ComandasDao::updateComandaPriorityOn(session, id, *priority);
        }
      });
}

void comandaItem(DatabaseSession& session, const Operation& op, const ActorPrincipal*, DateTime) {
  if (op.type == OperationType::delete_) {
    const sqlite::SqlValue key[] = {op.entityId};
    deleteRows(session, comandaItemsTableInfo(), "id = ?", key);
    session.noteWrites({"comanda_items"});
    return;
  }
  if (!op.data) return;
  const Json& data = *op.data;
  // The order and product are required on an update as well as a create; a quantity left out
  // becomes 1.
  ComandaItemsCompanion values{.comandaId = requiredText(data, "comandaId"),
                               .productId = requiredText(data, "productId"),
                               .quantity = wholeNumberOr(data, "quantity", 1),
                               .cartItemId = optionalText(data, "cartItemId")};
  if (holdsValue(data, "id")) values.id = requiredText(data, "id");
  // Tested by key, not by value: a null "notes" assigns an explicit empty value, while a missing
  // key leaves the field unset.
  if (hasKey(data, "notes")) values.notes = optionalText(data, "notes");
  ComandasDao::upsertComandaItemOn(session, values);
  session.noteWrites({"comanda_items"});
}

}  // namespace tarvex::entity_routines
