// SPDX-License-Identifier: MIT
// The custom actions of "preSale" and "comanda": the pre-sale that stands for
// a cart until it is paid, and the kitchen orders with the release of the
// orders that wait for a product once the orders holding it are done.
//
// "force" on a kitchen order skips the transition rules; it is honoured only
// for an administrator or a manager (who correct the board), anyone else
// gets the rules.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/errors/unsupported_operation.h"
#include "data/daos/comandas_dao.h"
#include "data/daos/pre_sales_dao.h"
#include "data/enums/enum_support.h"
#include "data/session/database_session.h"
#include "network/sync/command_data.h"
#include "network/server/commands/custom_routine_support.h"
#include "network/server/commands/entity_routines.h"

namespace tarvex::entity_routines {
namespace {

using namespace command_data;

// Takes an optional so that a routine can pass on the data layer's result as it is; an empty one
// gives an answer that names no entity.
CustomCommandResult answering(std::optional<std::string> id) {
  return {.resultEntityId = std::move(id), .resultData = std::nullopt};
}

// A command without a principal may not force, so the null test has to come before the role is
// read.
bool mayForce(const ActorPrincipal* principal) {
  return principal != nullptr && (principal->role == UserRole::admin || principal->role == UserRole::manager);
}

// Shared by the status change and the send strategy, which both read the key "status".
ComandaStatus statusOf(const Json& data) { return enumFromName<ComandaStatus>(requiredText(data, "status")); }

// Every order of the pre-sale that waits for one of this order's products is
// released once nothing of the pre-sale still holds that product undone.
void releaseDependents(DatabaseSession& session, const std::string& comandaId) {
  // The order is read for its pre-sale, which the callers do not have. If it is not found there is
  // nothing to release and the call ends quietly.
  const std::optional<Comanda> comanda = ComandasDao::getComandaByIdOn(session, comandaId);
  if (!comanda) return;
  // One release is tried per item, since different orders may wait for different products of this
  // one. The released orders are not reported in the answer, unlike those of releaseBlocked.
  for (const ComandaItem& item : ComandasDao::getComandaItemsOn(session, comandaId)) {
    ComandasDao::releaseBlockedComandasOn(session, comanda->preSaleId, item.productId);
  }
}

std::vector<ComandaItemInput> readItems(const Json& data) {
  std::vector<ComandaItemInput> items;
  for (const Json& item : requiredList(data, "items")) {
    // Checked before the keys are read, so an entry such as a bare text fails with a message about
    // the list and not about a missing key.
    if (!item.is_object()) throw std::invalid_argument("\"items\" must hold objects");
    items.push_back({.cartItemId = optionalText(item, "cartItemId"),
                     .notes = optionalText(item, "notes"),
                     .productId = requiredText(item, "productId"),
                     .quantity = requiredWholeNumber(item, "quantity")});
  }
  return items;
}

// The required keys are read before the data layer is called, so an incomplete command creates
// nothing.
CustomCommandResult createComanda(DatabaseSession& session, const Json& data) {
  const std::vector<ComandaItemInput> items = readItems(data);
  const std::string areaId = requiredText(data, "areaId");
  const std::string preSaleId = requiredText(data, "preSaleId");
  const std::string workingTurnId = requiredText(data, "workingTurnId");
  const std::optional<std::string> status = optionalText(data, "status");
  // These keys may be absent, the order's own id among them; the id answered is therefore the one
  // createComandaOn returns, not the one sent.
  const CreateComandaOptions options{.dependsOnProductId = optionalText(data, "dependsOnProductId"),
                                     .id = optionalText(data, "id"),
                                     .priority = optionalInteger(data, "priority"),
                                     .saleId = optionalText(data, "saleId"),
                                     .turnNumber = optionalInteger(data, "turnNumber")};
  // Without a status the order starts as pendiente. A status that was sent goes through
  // enumFromName, so the default does not stand in for it.
  return answering(ComandasDao::createComandaOn(
      session, areaId, items, preSaleId, status ? enumFromName<ComandaStatus>(*status) : ComandaStatus::pendiente,
      workingTurnId, options));
}

// The status is written first and the dependents are released afterwards, within one session, so
// that the release sees this order in its new state.
CustomCommandResult updateComandaStatus(DatabaseSession& session, const CustomCommandInput& input) {
  const std::string& id = requiredEntityId(input.entityId);
  const ComandaStatus status = statusOf(input.data);
  // A force flag from someone without the role is dropped, not refused: the command goes on as if
  // it had sent false, and the transition rules decide.
  const bool force = flagOr(input.data, "force", false) && mayForce(input.principal);
  ComandasDao::updateComandaStatusOn(session, id, status, force);
  // Only these two statuses count as done for the waiting orders. Any other change leaves them
  // blocked.
  if (status == ComandaStatus::listo || status == ComandaStatus::entregado) releaseDependents(session, id);
  return answering(id);
}

// A reason is required even when the cancellation is forced.
CustomCommandResult cancelComanda(DatabaseSession& session, const CustomCommandInput& input) {
  const std::string& id = requiredEntityId(input.entityId);
  const std::string reason = requiredText(input.data, "reason");
  const bool force = flagOr(input.data, "force", false) && mayForce(input.principal);
  ComandasDao::cancelComandaOn(session, id, reason, force);
  // No status test is needed here, as a cancelled order may have been the last one holding a
  // product. It must follow the cancellation, or the order would still count as holding it.
  releaseDependents(session, id);
  return answering(id);
}

// One call can free several orders, so the answer carries a list of ids and no entity. When
// nothing was waiting, the list is present and empty.
CustomCommandResult releaseBlocked(DatabaseSession& session, const Json& data) {
  const std::vector<Comanda> released = ComandasDao::releaseBlockedComandasOn(
      session, requiredText(data, "preSaleId"), requiredText(data, "dependsOnProductId"));
  Json ids = Json::array();
  for (const Comanda& comanda : released) ids.push_back(comanda.id);
  return {.resultEntityId = std::nullopt, .resultData = Json{{"released", std::move(ids)}}};
}

CustomCommandResult upsertComandaItem(DatabaseSession& session, const Json& data) {
  // The item is named by its order and product, with the cart item as an optional further key.
  // Notes are left out here because setting them, even to nothing, differs from leaving them
  // unset.
  ComandaItemsCompanion values{.comandaId = requiredText(data, "comandaId"),
                               .productId = requiredText(data, "productId"),
                               .quantity = requiredWholeNumber(data, "quantity"),
                               .cartItemId = optionalText(data, "cartItemId")};
  // Notes only when sent: a matched item keeps its own otherwise.
  if (data.contains("notes")) values.notes = optionalText(data, "notes");
  return answering(ComandasDao::upsertComandaItemOn(session, values));
}

}  // namespace

// Creation answers by itself, with the id the data layer returns. The other actions work on an
// existing pre-sale and share the note of changed tables and the answer at the end.
CustomCommandResult preSaleCustom(DatabaseSession& session, const CustomCommandInput& input) {
  const std::string& action = input.action;
  if (action == "createPreSale") {
    std::string id = PreSalesDao::createPreSaleOn(session, optionalText(input.data, "cartInstanceId"));
    session.noteWrites({"pre_sales"});
    return answering(std::move(id));
  }
  if (action == "markAsPaid") {
    const std::string& id = requiredEntityId(input.entityId);
    PreSalesDao::markAsPaidOn(session, id, requiredText(input.data, "saleId"));
  } else if (action == "markAsCancelled") {
    PreSalesDao::markAsCancelledOn(session, requiredEntityId(input.entityId));
  } else if (action == "resetToActive") {
    PreSalesDao::resetToActiveOn(session, requiredEntityId(input.entityId));
  } else {
    // Throwing here keeps an unknown action from reaching the shared ending.
    throw UnsupportedOperation("Unknown preSale custom action: " + action);
  }
  session.noteWrites({"pre_sales"});
  // The id is dereferenced without a test because the three branches that get here have passed it
  // through requiredEntityId. A new branch must do the same.
  return answering(*input.entityId);
}

// Each action returns from its own branch, so whatever falls through to the last line is unknown.
CustomCommandResult comandaCustom(DatabaseSession& session, const CustomCommandInput& input) {
  const std::string& action = input.action;
  const Json& data = input.data;
  if (action == "createComanda") return createComanda(session, data);
  if (action == "updateComandaStatus") return updateComandaStatus(session, input);
  if (action == "updateComandaSendStrategy") {
    const std::string& id = requiredEntityId(input.entityId);
    // The product is passed on even when absent, as an empty optional, together with the new
    // status.
    ComandasDao::updateComandaSendStrategyOn(session, id, statusOf(data), optionalText(data, "dependsOnProductId"));
    return answering(id);
  }
  if (action == "updateComandaPriority") {
    const std::string& id = requiredEntityId(input.entityId);
    // The priority is required here, while createComanda accepts an order without one.
    ComandasDao::updateComandaPriorityOn(session, id, requiredWholeNumber(data, "priority"));
    return answering(id);
  }
  if (action == "reorderComandasInArea") {
    const std::string areaId = requiredText(data, "areaId");
    requiredList(data, "orderedComandaIds");  // required: textListOr alone would take none as empty
    ComandasDao::reorderComandasInAreaOn(session, areaId, textListOr(data, "orderedComandaIds"));
    // The action concerns a whole area, so the answer names no entity and carries no data.
    return {};
  }
  if (action == "releaseBlockedComandas") return releaseBlocked(session, data);
  if (action == "upsertComandaItem") return upsertComandaItem(session, data);
  if (action == "updateComandaItemNotes") {
    // Absent notes are passed on as an empty optional here, whereas upsertComandaItem leaves them
    // unset.
    return answering(ComandasDao::updateComandaItemNotesOn(session, requiredText(data, "comandaId"),
                                                           requiredText(data, "productId"),
                                                           optionalText(data, "notes"),
                                                           optionalText(data, "cartItemId")));
  }
  if (action == "cancelComanda") return cancelComanda(session, input);
  throw UnsupportedOperation("Unknown comanda custom action: " + action);
}

}  // namespace tarvex::entity_routines
