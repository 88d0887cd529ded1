// SPDX-License-Identifier: MIT
// The hand-overs of the shop floor and the store room: open carts and their
// lines, kitchen orders and their lines, purchases with their lines and the
// stock they bring in, and waste records with their stock and ledger movement.
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/values/format_real.h"
#include "data/enums/merma_reason.h"
#include "network/providers/sync_hand_over_data.h"
#include "network/providers/sync_write_interceptor.h"
#include "network/server/queries/entity_serializers.h"

namespace tarvex {

using hand_over::nameOrNull;
using hand_over::orNull;

namespace {

/// The audit text of a waste record: its reason in the device's language and its quantity.
std::string mermaDetails(const Merma& record) { return label(record.reason) + ": " + formatReal(record.quantity); }

}  // namespace

// ---- Carts -------------------------------------------------------------------------

Task<void> SyncWriteInterceptor::syncCartInstanceCreate(std::string cartId, std::string name, std::string userId,
                                                        std::optional<bool> isActive,
                                                        std::optional<std::string> discountType,
                                                        std::optional<double> discountValue) {
  // A missing isActive travels as false and a missing discountValue as 0.0, while a missing
  // discountType goes through orNull, so all three keys are present in the payload. createPreSale
  // is fixed to true here; no caller can turn it off.
  Json data{{"id", cartId},
            {"userId", userId},
            {"name", name},
            {"isActive", isActive.value_or(false)},
            {"discountType", orNull(discountType)},
            {"discountValue", discountValue.value_or(0.0)},
            {"createPreSale", true}};
  // data is moved into the operation, so it must not be read after this statement. The note is
  // built from name instead, of which data holds its own copy.
  auto handing = handOver(AuditAction::cartAction,
                          Operation::make(OperationType::create, "cartInstance", cartId, std::move(data)),
                          AuditNote{.details = "Instancia creada: " + name});
  co_await std::move(handing);
}

// Sends a partial change: a key that is absent from the payload was not touched, which is
// different from a key that is present with null. The two update flags exist to make that
// difference, since an empty optional alone cannot tell "leave it" from "clear it".
Task<void> SyncWriteInterceptor::syncCartInstanceUpdate(std::string cartId, CartInstanceChange change) {
  Json data{{"id", cartId}};
  // isActive has no flag beside it: an empty value leaves the key out, so it can be switched on or
  // off but not cleared.
  if (change.isActive) data["isActive"] = *change.isActive;
  // Each discount key goes out when its own value is set or when updateDiscount is. With only
  // discountValue = 5, the payload gains that single key; with updateDiscount set and both values
  // empty, both keys go out through orNull and clear the discount.
  if (change.updateDiscount || change.discountType) data["discountType"] = orNull(change.discountType);
  if (change.updateDiscount || change.discountValue) data["discountValue"] = orNull(change.discountValue);
  // The customer's id and name follow the same rule under updateCustomer. To remove a customer
  // from the cart the flag must be set, otherwise two empty values leave both keys out.
  if (change.updateCustomer || change.selectedCustomerId) data["selectedCustomerId"] = orNull(change.selectedCustomerId);
  if (change.updateCustomer || change.selectedCustomerName) {
    data["selectedCustomerName"] = orNull(change.selectedCustomerName);
  }
  auto handing = handOver(AuditAction::cartAction,
                          Operation::make(OperationType::update, "cartInstance", cartId, std::move(data)),
                          AuditNote{.details = "Instancia actualizada"});
  co_await std::move(handing);
}

Task<void> SyncWriteInterceptor::syncCartInstanceDelete(std::string cartId) {
  // The delete operation is made without a payload: the cart's id is all it carries. No operations
  // for the cart's lines are sent from here.
  auto handing = handOver(AuditAction::cartAction, Operation::make(OperationType::delete_, "cartInstance", cartId),
                          AuditNote{.details = "Instancia eliminada"});
  co_await std::move(handing);
}

// Splits what handOver does in one call for the cart itself: the audit entry goes through
// logAuditBeside and the line through route. The operation is an update even when the line is new,
// so whoever applies it must be ready to insert a line it does not know yet.
Task<void> SyncWriteInterceptor::syncCartItemUpsert(CartLineState line) {
  // Always the line's whole state, also for a new line and a removed one (quantity 0).
  Json data{{"id", line.id},
            {"cartInstanceId", line.cartInstanceId},
            {"productId", line.productId},
            {"quantity", line.quantity},
            {"discountType", orNull(line.discountType)},
            {"discountValue", line.discountValue},
            {"sendStrategy", nameOrNull(line.sendStrategy)},
            {"dependsOnProductId", orNull(line.dependsOnProductId)},
            {"notes", orNull(line.notes)}};
  // Adding units is the till's busiest path: the line goes at once, its audit entry beside it.
  // logAudit never raises; the scope ends it should the interceptor go first.
  // Inside a write's transaction the entry is one more row of it.
  if (HandOverJournal::current()) {
    // Awaited here, not spawned: a task running beside could outlast the write and miss its
    // transaction. The entry is therefore finished before the line is routed.
    auto auditing = logAuditBeside(line.id, "Cantidad: " + std::to_string(line.quantity));
    co_await std::move(auditing);
  } else {
    // Spawned and not awaited, so routing the line does not wait for the audit entry, and the two
    // may finish in either order.
    besideAudits_.spawn(logAuditBeside(line.id, "Cantidad: " + std::to_string(line.quantity)));
  }
  auto routing = route(Operation::make(OperationType::update, "cartItem", line.id, std::move(data)), std::nullopt);
  co_await std::move(routing);
}

// Both strings are taken by value, which keeps them in this coroutine's own frame. The spawned
// call can outlive the cart line it was built from, so references to that line's fields would
// dangle.
Task<void> SyncWriteInterceptor::logAuditBeside(std::string lineId, std::string details) {
  auto auditing = logAudit(AuditAction::cartAction, std::move(lineId), "cartItem", AuditNote{.details = std::move(details)});
  co_await std::move(auditing);
}

// ---- Kitchen orders ------------------------------------------------------------------

Task<void> SyncWriteInterceptor::syncComandaCreate(Comanda comanda, std::vector<ComandaItem> items) {
  // The status travels as its enum name and createdAt as ISO 8601 text, so neither depends on enum
  // numbering or on the device's date format.
  Json data{{"id", comanda.id},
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
  auto handing = handOver(AuditAction::comandaCreate,
                          Operation::make(OperationType::create, "comanda", comanda.id, std::move(data)),
                          AuditNote{.details = "Área: " + comanda.areaId + " - Estado: " +
                                               std::string(enumName(comanda.status))});
  co_await std::move(handing);
  // The order itself goes out before its lines, so a line does not arrive ahead of the order it
  // belongs to. The lines use route and add no audit entries of their own; an empty list sends
  // just the order.
  for (const ComandaItem& item : items) {
    auto sending = route(Operation::make(OperationType::create, "comandaItem", item.id, item.toWire()),
                         std::nullopt);
    co_await std::move(sending);
  }
}

Task<void> SyncWriteInterceptor::syncComandaStatusUpdate(std::string comandaId, ComandaStatus status,
                                                         std::optional<std::string> dependsOnProductId,
                                                         bool updateDependency) {
  const std::string statusName(enumName(status));
  Json data{{"id", comandaId}, {"status", statusName}};
  // The flag alone decides here, unlike in the cart update: a dependsOnProductId passed with
  // updateDependency false is not sent. With the flag set and no product given, the dependency is
  // cleared.
  if (updateDependency) data["dependsOnProductId"] = orNull(dependsOnProductId);
  auto handing = handOver(AuditAction::comandaUpdate,
                          Operation::make(OperationType::update, "comanda", comandaId, std::move(data)),
                          AuditNote{.details = "Nuevo estado: " + statusName});
  co_await std::move(handing);
}

Task<void> SyncWriteInterceptor::syncComandaCancel(std::string comandaId, std::string reason) {
  // A cancellation is an update, not a delete: the order stays, with the status cancelado and the
  // reason stored on it. reason is copied into the payload because the audit note below still
  // needs it.
  Json data{{"id", comandaId}, {"status", std::string(enumName(ComandaStatus::cancelado))}, {"cancellationReason", reason}};
  auto handing = handOver(AuditAction::comandaCancel,
                          Operation::make(OperationType::update, "comanda", comandaId, std::move(data)),
                          AuditNote{.details = reason});
  co_await std::move(handing);
}

Task<void> SyncWriteInterceptor::syncComandaPriorityUpdate(std::string comandaId, std::int64_t priority) {
  // The payload holds just the id and the new priority, so the order's status and other fields are
  // left as they are.
  auto handing = handOver(AuditAction::comandaUpdate,
                          Operation::make(OperationType::update, "comanda", comandaId,
                                          Json{{"id", comandaId}, {"priority", priority}}),
                          AuditNote{.details = "Prioridad: " + std::to_string(priority)});
  co_await std::move(handing);
}

Task<void> SyncWriteInterceptor::syncComandaItemUpdate(std::string comandaId, std::optional<std::string> lineId,
                                                       std::string productId, std::int64_t quantity,
                                                       std::optional<std::string> notes,
                                                       std::optional<std::string> cartItemId) {
  Json data = Json::object();
  // The payload has an id key only when the line's own id is known. Without it the receiver has to
  // find the line by the comandaId and productId sent below.
  if (lineId) data["id"] = *lineId;
  data["comandaId"] = comandaId;
  data["productId"] = productId;
  data["quantity"] = quantity;
  // notes and cartItemId are written on each call, also when empty. A caller that changes just the
  // quantity must pass the current values along, or they are cleared.
  data["notes"] = orNull(notes);
  data["cartItemId"] = orNull(cartItemId);
  // Without a line id the operation is named after order and product: order "c1" and product "p7"
  // give "c1:p7". That name stands for the product within the order, not for one particular line.
  const std::string entityId = lineId ? *lineId : comandaId + ":" + productId;
  auto routing = route(Operation::make(OperationType::update, "comandaItem", entityId, std::move(data)), std::nullopt);
  co_await std::move(routing);
}

// ---- Purchases -----------------------------------------------------------------------

Operation SyncWriteInterceptor::purchaseItemStockDelta(const PurchaseItem& item, double quantity) {
  // The ingredient is checked first, so a line that names both changes the ingredient's stock and
  // not the product's. A line that names neither has no stock to change and throws.
  if (item.ingredientId) return stockDeltaOperation(StockEntityType::ingredient, *item.ingredientId, quantity);
  if (item.productId) return stockDeltaOperation(StockEntityType::product, *item.productId, quantity);
  throw std::invalid_argument("Purchase line " + item.id + " names neither an ingredient nor a product");
}

// Shared by new and edited purchases. Each line is sent as a create, followed by its stock change:
// a line of 3 units gives one purchaseItem and a change of +3. The quantity goes in whole, so a
// caller replacing lines must see to it that the old ones are taken out first.
Task<void> SyncWriteInterceptor::routePurchaseLines(std::vector<PurchaseItem> items) {
  for (const PurchaseItem& item : items) {
    auto line = route(Operation::make(OperationType::create, "purchaseItem", item.id, item.toWire()),
                      std::nullopt);
    co_await std::move(line);
    auto stock = route(purchaseItemStockDelta(item, item.quantity), std::nullopt);
    co_await std::move(stock);
  }
}

Task<void> SyncWriteInterceptor::syncPurchase(std::vector<PurchaseItem> items, Purchase purchase) {
  // The purchase goes out ahead of its lines, and items.size() is read for the note before the
  // list is moved away below. With no lines, the purchase still goes out, noted as "Items: 0".
  auto handing = handOver(AuditAction::purchase,
                          Operation::make(OperationType::create, "purchase", purchase.id, purchase.toWire()),
                          AuditNote{.details = "Total: " + formatFixed(purchase.total, 2) +
                                               " - Items: " + std::to_string(items.size())});
  co_await std::move(handing);
  auto lines = routePurchaseLines(std::move(items));
  co_await std::move(lines);
}

Task<void> SyncWriteInterceptor::syncPurchaseUpdate(std::vector<PurchaseItem> newItems,
                                                    std::vector<PurchaseItem> oldItems, Purchase purchase,
                                                    std::optional<std::string> reason) {
  auto handing = handOver(AuditAction::update,
                          Operation::make(OperationType::update, "purchase", purchase.id, purchase.toWire()),
                          AuditNote{.details = "Total: " + formatFixed(purchase.total, 2) +
                                               " - Items: " + std::to_string(newItems.size()),
                                    .reason = reason});
  co_await std::move(handing);
  // A receiver that deletes an old line takes its stock back out itself, so
  // the new lines bring their whole quantity in again.
  for (const PurchaseItem& old : oldItems) {
    // Old lines are deleted before the new ones are created, because a line that keeps its id
    // would otherwise be removed right after it was sent. With an old quantity of 5 and a new one
    // of 8, the receiver takes out 5 and the new line brings in 8, net +3. A separate change of -5
    // from here would count the removal twice.
    auto removing = route(Operation::make(OperationType::delete_, "purchaseItem", old.id), reason);
    co_await std::move(removing);
  }
  auto lines = routePurchaseLines(std::move(newItems));
  co_await std::move(lines);
}

Task<void> SyncWriteInterceptor::syncPurchaseDelete(std::string id, std::optional<std::string> reason) {
  // Just the purchase's id and the reason are handed over; no operations for its lines or their
  // stock are sent from here.
  auto handing = handOver(AuditAction::delete_, Operation::make(OperationType::delete_, "purchase", id),
                          AuditNote{.reason = std::move(reason)});
  co_await std::move(handing);
}

// ---- Waste ---------------------------------------------------------------------------

Task<void> SyncWriteInterceptor::routeLedgerMovement(std::optional<StockMovement> movement) {
  // Without a movement nothing is sent, so callers can pass their optional straight through
  // without checking it.
  if (!movement) co_return;
  auto ledger = route(Operation::make(OperationType::create, "stockMovement", movement->id, movement->toWire()),
                      std::nullopt);
  co_await std::move(ledger);
}

Task<void> SyncWriteInterceptor::syncMerma(Merma record, std::optional<StockMovement> movement) {
  // The reason travels as its enum name, while the audit text uses the label in the device's
  // language. Keep the two apart: a translated label in the payload would change with the sending
  // device.
  Json data{{"id", record.id},
            {"entityType", std::string(enumName(record.entityType))},
            {"entityId", record.entityId},
            {"reason", std::string(enumName(record.reason))},
            {"quantity", record.quantity},
            {"description", orNull(record.description)},
            {"userId", record.userId},
            {"workingTurnId", orNull(record.workingTurnId)},
            {"createdAt", record.createdAt.toIso8601()}};
  auto handing = handOver(AuditAction::create, Operation::make(OperationType::create, "merma", record.id, std::move(data)),
                          AuditNote{.details = mermaDetails(record)});
  co_await std::move(handing);
  // Waste leaves the stock, hence the minus sign: a record of 2.5 sends a change of -2.5. The
  // record's entityType decides which kind of stock is meant.
  auto stock = route(stockDeltaOperation(record.entityType, record.entityId, -record.quantity), std::nullopt);
  co_await std::move(stock);
  // The record's own ledger movement, found by the id it shares with the
  // record (never by its reason text, which is in the device's language).
  auto ledger = routeLedgerMovement(std::move(movement));
  co_await std::move(ledger);
}

Task<void> SyncWriteInterceptor::syncMermaUpdate(Merma oldRecord, std::optional<std::string> reason, Merma newRecord,
                                                 std::optional<StockMovement> movement) {
  // Carries the fields an edit may change. userId, workingTurnId and createdAt, which go out with
  // a new record, are left out here.
  Json data{{"id", newRecord.id},
            {"entityType", std::string(enumName(newRecord.entityType))},
            {"entityId", newRecord.entityId},
            {"reason", std::string(enumName(newRecord.reason))},
            {"quantity", newRecord.quantity},
            {"description", orNull(newRecord.description)}};
  auto handing = handOver(AuditAction::update,
                          Operation::make(OperationType::update, "merma", newRecord.id, std::move(data)),
                          AuditNote{.details = mermaDetails(newRecord), .reason = reason});
  co_await std::move(handing);
  // The old quantity is given back in full and the new one taken out in full, instead of sending
  // one difference. From 3 to 5 of the same entity this gives +3 and -5, net -2. If the edit moved
  // the record to another entity, the first gets its 3 back and the second loses 5, which a single
  // difference could not express.
  auto giveBack = route(stockDeltaOperation(oldRecord.entityType, oldRecord.entityId, oldRecord.quantity), std::nullopt);
  co_await std::move(giveBack);
  auto takeOut = route(stockDeltaOperation(newRecord.entityType, newRecord.entityId, -newRecord.quantity), std::nullopt);
  co_await std::move(takeOut);
  auto ledger = routeLedgerMovement(std::move(movement));
  co_await std::move(ledger);
}

Task<void> SyncWriteInterceptor::syncMermaDelete(Merma record, std::string reason) {
  // The receiver's delete gives the quantity back and drops the record's own
  // movement, as the deletion did here; no separate stock change travels.
  auto handing = handOver(AuditAction::delete_, Operation::make(OperationType::delete_, "merma", record.id),
                          AuditNote{.details = mermaDetails(record), .reason = std::move(reason)});
  co_await std::move(handing);
}

}  // namespace tarvex
