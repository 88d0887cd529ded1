// SPDX-License-Identifier: MIT
// What the shop floor's and the store room's writes stored: open carts and
// their lines, kitchen orders, purchases with their lines and the stock they
// bring in, waste records with their stock and ledger movement.
#include <stdexcept>
#include <utility>

#include "core/values/format_real.h"
#include "data/enums/merma_reason.h"
#include "network/providers/stored_rows.h"
#include "network/providers/sync_hand_over_data.h"

namespace tarvex::stored_rows {

using hand_over::nameOrNull;
using hand_over::orNull;

namespace {

/// The stock delta a purchase line brings in: of its ingredient, else of its product.
/// @throw std::invalid_argument for a line that names neither.
StoredChange purchaseItemStockDelta(const PurchaseItem& item) {
  // The ingredient is tested first, so a line that names both moves the ingredient's stock and
  // leaves the product's alone. The quantity stays positive because a purchase adds: 5 bought
  // gives a delta of +5.
  if (item.ingredientId) return stockDelta(StockEntityType::ingredient, *item.ingredientId, item.quantity);
  if (item.productId) return stockDelta(StockEntityType::product, *item.productId, item.quantity);
  // The exception passes through appendPurchaseLines and out of newPurchase or editedPurchase.
  // Their list is a local, so the caller receives no changes at all, not the part built so far.
  throw std::invalid_argument("Purchase line " + item.id + " names neither an ingredient nor a product");
}

// Appends two changes per line, the line itself and then its stock, so three lines add six
// changes. Both purchase functions go through here, which keeps their line format and stock
// handling the same.
void appendPurchaseLines(StoredChanges& changes, const std::vector<PurchaseItem>& items) {
  for (const PurchaseItem& item : items) {
    changes.push_back({.kind = OperationType::create, .entityType = "purchaseItem", .entityId = item.id,
                       .row = item.toWire()});
    changes.push_back(purchaseItemStockDelta(item));
  }
}

// The count is of lines, not of units bought: a total of 150.5 over two lines of ten reads "Total:
// 150.50 - Items: 2".
std::string purchaseDetails(const Purchase& purchase, std::size_t lines) {
  return "Total: " + formatFixed(purchase.total, 2) + " - Items: " + std::to_string(lines);
}

/// The audit text of a waste record: its reason in the device's language and its quantity.
std::string mermaDetails(const Merma& record) { return label(record.reason) + ": " + formatReal(record.quantity); }

// A waste record may come without a movement; the list is then left as it was.
void appendLedgerMovement(StoredChanges& changes, const std::optional<StockMovement>& movement) {
  if (!movement) return;
  changes.push_back({.kind = OperationType::create, .entityType = "stockMovement", .entityId = movement->id,
                     .row = movement->toWire()});
}

}  // namespace

// ---- Carts -------------------------------------------------------------------------

StoredChange newCart(const std::string& cartId, const std::string& name, const std::string& userId,
                     std::optional<bool> isActive, std::optional<std::string> discountType,
                     std::optional<double> discountValue) {
  // Fills in what the caller left open: an unset isActive becomes false and an unset discountValue
  // 0.0, while a missing discountType keeps its key. createPreSale is fixed to true and cannot be
  // chosen by the caller.
  Json row{{"id", cartId},
           {"userId", userId},
           {"name", name},
           {"isActive", isActive.value_or(false)},
           {"discountType", orNull(discountType)},
           {"discountValue", discountValue.value_or(0.0)},
           {"createPreSale", true}};
  return storedRow(false, "cartInstance", cartId, std::move(row),
                   ChangeAudit{.action = AuditAction::cartAction, .details = "Instancia creada: " + name});
}

StoredChange changedCart(const std::string& cartId, const CartInstanceChange& change) {
  // Starts from the id alone and adds just the keys that change, so a key left out means "not
  // touched" and differs from a key sent as null.
  Json row{{"id", cartId}};
  // Unlike the fields below, this one has no flag for clearing it: without a value the key is left
  // out.
  if (change.isActive) row["isActive"] = *change.isActive;
  // Either the flag or a value is enough to send the key. With updateDiscount set and no type
  // given, null travels and clears the discount type; with just discountValue 10 given and no
  // flag, the row gets discountValue and no discountType key.
  if (change.updateDiscount || change.discountType) row["discountType"] = orNull(change.discountType);
  if (change.updateDiscount || change.discountValue) row["discountValue"] = orNull(change.discountValue);
  // updateCustomer governs id and name together, so taking the customer off a cart sends null for
  // both and leaves no stale name behind.
  if (change.updateCustomer || change.selectedCustomerId) row["selectedCustomerId"] = orNull(change.selectedCustomerId);
  if (change.updateCustomer || change.selectedCustomerName) {
    row["selectedCustomerName"] = orNull(change.selectedCustomerName);
  }
  return storedRow(true, "cartInstance", cartId, std::move(row),
                   ChangeAudit{.action = AuditAction::cartAction, .details = "Instancia actualizada"});
}

StoredChange deletedCart(const std::string& cartId) {
  StoredChange deleted = storedDelete("cartInstance", cartId, std::nullopt, "Instancia eliminada");
  // Replaces the action storedDelete chose, so a cart's removal is logged under the same action as
  // its creation and its changes. It relies on storedDelete having filled in the audit.
  deleted.audit->action = AuditAction::cartAction;
  return deleted;
}

// Sends the line's full state as an update, whether the line is new or changed. The quantity is
// the resulting amount, not a difference, so going from 2 to 5 sends 5.
StoredChange cartLine(const CartLineState& line) {
  Json row{{"id", line.id},
           {"cartInstanceId", line.cartInstanceId},
           {"productId", line.productId},
           {"quantity", line.quantity},
           {"discountType", orNull(line.discountType)},
           {"discountValue", line.discountValue},
           {"sendStrategy", nameOrNull(line.sendStrategy)},
           {"dependsOnProductId", orNull(line.dependsOnProductId)},
           {"notes", orNull(line.notes)}};
  return storedRow(true, "cartItem", line.id, std::move(row),
                   ChangeAudit{.action = AuditAction::cartAction, .details = "Cantidad: " + std::to_string(line.quantity)});
}

// ---- Kitchen orders ------------------------------------------------------------------

StoredChanges newComanda(const Comanda& comanda, const std::vector<ComandaItem>& items) {
  // Status goes by its enum name and the creation time as ISO 8601 text, so the row does not
  // depend on the enum's numeric values.
  Json row{{"id", comanda.id},
           {"areaId", comanda.areaId},
           {"preSaleId", comanda.preSaleId},
           {"saleId", orNull(comanda.saleId)},
           {"workingTurnId", comanda.workingTurnId},
           {"status", std::string(enumName(comanda.status))},
           {"priority", comanda.priority},
           {"turnNumber", orNull(comanda.turnNumber)},
           {"dependsOnProductId", orNull(comanda.dependsOnProductId)},
           {"cancellationReason", orNull(comanda.cancellationReason)},
           {"createdAt", comanda.createdAt.toIso8601()}};
  // The order goes first so that its lines follow a parent that is already in the list. It alone
  // is audited; an order without lines yields this single change.
  StoredChanges changes{storedRow(false, "comanda", comanda.id, std::move(row),
                                  ChangeAudit{.action = AuditAction::comandaCreate,
                                              .details = "Área: " + comanda.areaId + " - Estado: " +
                                                         std::string(enumName(comanda.status))})};
  for (const ComandaItem& item : items) {
    changes.push_back({.kind = OperationType::create, .entityType = "comandaItem", .entityId = item.id,
                       .row = item.toWire()});
  }
  return changes;
}

StoredChange comandaStatus(const std::string& comandaId, ComandaStatus status,
                           const std::optional<std::string>& dependsOnProductId, bool updateDependency) {
  // One string feeds both the row and the audit text, so the status that travels and the one
  // logged cannot differ.
  const std::string statusName(enumName(status));
  Json row{{"id", comandaId}, {"status", statusName}};
  // The flag alone decides here: without it a passed dependency is ignored, and with it an empty
  // one is sent as null to clear the dependency. changedCart is looser, since there a value is
  // enough.
  if (updateDependency) row["dependsOnProductId"] = orNull(dependsOnProductId);
  return storedRow(true, "comanda", comandaId, std::move(row),
                   ChangeAudit{.action = AuditAction::comandaUpdate, .details = "Nuevo estado: " + statusName});
}

StoredChange cancelledComanda(const std::string& comandaId, const std::string& reason) {
  // The reason is used twice, as the row's cancellationReason and as the audit text. The row names
  // no other fields of the order, so it says nothing about its lines or priority.
  return storedRow(true, "comanda", comandaId,
                   Json{{"id", comandaId},
                        {"status", std::string(enumName(ComandaStatus::cancelado))},
                        {"cancellationReason", reason}},
                   ChangeAudit{.action = AuditAction::comandaCancel, .details = reason});
}

StoredChange comandaPriority(const std::string& comandaId, std::int64_t priority) {
  // A partial row: id and priority, with no status, so a reordering does not resend a status that
  // may have moved on meanwhile.
  return storedRow(true, "comanda", comandaId, Json{{"id", comandaId}, {"priority", priority}},
                   ChangeAudit{.action = AuditAction::comandaUpdate, .details = "Prioridad: " + std::to_string(priority)});
}

StoredChange comandaLine(const std::string& comandaId, const std::optional<std::string>& lineId,
                         const std::string& productId, std::int64_t quantity, const std::optional<std::string>& notes,
                         const std::optional<std::string>& cartItemId) {
  // The id key is written only when the line's id is known. Otherwise the row has no id at all,
  // and the order and product ids are what identify the line.
  Json row = Json::object();
  if (lineId) row["id"] = *lineId;
  row["comandaId"] = comandaId;
  row["productId"] = productId;
  row["quantity"] = quantity;
  row["notes"] = orNull(notes);
  row["cartItemId"] = orNull(cartItemId);
  // Without a line id the entity id is put together from order and product, for example "c1:p7".
  // The same pair gives the same id each time, but it is not a stored line id and must not be
  // looked up as one. No audit entry is set.
  return StoredChange{.kind = OperationType::update,
                      .entityType = "comandaItem",
                      .entityId = lineId ? *lineId : comandaId + ":" + productId,
                      .row = std::move(row)};
}

// ---- Purchases -----------------------------------------------------------------------

StoredChanges newPurchase(const Purchase& purchase, const std::vector<PurchaseItem>& items) {
  // The purchase heads the list with the audit entry; its lines and their stock follow and carry
  // none.
  StoredChanges changes{storedRow(false, "purchase", purchase.id, purchase.toWire(),
                                  ChangeAudit{.action = AuditAction::purchase,
                                              .details = purchaseDetails(purchase, items.size())})};
  appendPurchaseLines(changes, items);
  return changes;
}

StoredChanges editedPurchase(const Purchase& purchase, const std::vector<PurchaseItem>& newItems,
                             const std::vector<PurchaseItem>& oldItems, const std::optional<std::string>& reason) {
  // The order of the list matters: purchase, removal of the old lines, then the new lines with
  // their stock. The audit counts the new lines, not the old ones.
  StoredChanges changes{storedRow(true, "purchase", purchase.id, purchase.toWire(),
                                  ChangeAudit{.action = AuditAction::update,
                                              .details = purchaseDetails(purchase, newItems.size()),
                                              .reason = reason})};
  // A receiver that deletes an old line takes its stock back out itself, so
  // the new lines bring their whole quantity in again.
  for (const PurchaseItem& old : oldItems) {
    // No stock delta is added beside the delete. If a line of 10 is replaced by one of 12, the
    // receiver takes 10 out and the new line brings 12 in, a net +2; a -10 sent from here would be
    // counted twice.
    changes.push_back({.kind = OperationType::delete_, .entityType = "purchaseItem", .entityId = old.id,
                       .commandReason = reason});
  }
  // Has to come after the deletes: for a line that keeps its id, the reverse order would create it
  // and then delete it again.
  appendPurchaseLines(changes, newItems);
  return changes;
}

// ---- Waste ---------------------------------------------------------------------------

StoredChanges newMerma(const Merma& record, const std::optional<StockMovement>& movement) {
  // Entity type and reason travel as enum names, in contrast to the audit text, which uses the
  // translated label.
  Json row{{"id", record.id},
           {"entityType", std::string(enumName(record.entityType))},
           {"entityId", record.entityId},
           {"reason", std::string(enumName(record.reason))},
           {"quantity", record.quantity},
           {"description", orNull(record.description)},
           {"userId", record.userId},
           {"workingTurnId", orNull(record.workingTurnId)},
           {"createdAt", record.createdAt.toIso8601()}};
  // Waste takes goods out, so the quantity is negated: a record of 3 gives a delta of -3 on the
  // wasted item. The delta follows the record in the list.
  StoredChanges changes{storedRow(false, "merma", record.id, std::move(row),
                                  ChangeAudit{.action = AuditAction::create, .details = mermaDetails(record)}),
                        stockDelta(record.entityType, record.entityId, -record.quantity)};
  // The record's own ledger movement, found by the id it shares with the
  // record (never by its reason text, which is in the device's language).
  appendLedgerMovement(changes, movement);
  return changes;
}

StoredChanges editedMerma(const Merma& before, const std::optional<std::string>& reason, const Merma& record,
                          const std::optional<StockMovement>& movement) {
  // An edit sends fewer keys than newMerma: the user, the working turn and the creation time
  // belong to the original entry and are left out.
  Json row{{"id", record.id},
           {"entityType", std::string(enumName(record.entityType))},
           {"entityId", record.entityId},
           {"reason", std::string(enumName(record.reason))},
           {"quantity", record.quantity},
           {"description", orNull(record.description)}};
  // The reason passed in says why the record was edited; record.reason says why the goods were
  // wasted. The former goes to the audit and the command, the latter into the row.
  StoredChange edited = storedRow(true, "merma", record.id, std::move(row),
                                  ChangeAudit{.action = AuditAction::update, .details = mermaDetails(record),
                                              .reason = reason});
  edited.commandReason = reason;
  // Gives back the old quantity, then takes the new one. From 5 to 3 this sends +5 and -3, a net
  // +2. Two deltas instead of one difference also cover an edit that moves the record to another
  // item: the old item gets its 5 back and the new one loses 3.
  StoredChanges changes{std::move(edited), stockDelta(before.entityType, before.entityId, before.quantity),
                        stockDelta(record.entityType, record.entityId, -record.quantity)};
  appendLedgerMovement(changes, movement);
  return changes;
}

StoredChange deletedMerma(const Merma& record, const std::string& reason) {
  // No separate stock change travels: the receiver's delete gives it back.
  return storedDelete("merma", record.id, reason, mermaDetails(record));
}

}  // namespace tarvex::stored_rows
