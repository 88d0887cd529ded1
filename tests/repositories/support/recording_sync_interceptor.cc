// SPDX-License-Identifier: MIT
#include "repositories/support/recording_sync_interceptor.h"

#include "data/enums/enum_support.h"

#include <stdexcept>

namespace tarvex::testing {
namespace {

Json optionalText(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

template <class Row>
Json rowsJson(const std::vector<Row>& rows) {
  Json list = Json::array();
  for (const Row& row : rows) list.push_back(row.toJson());
  return list;
}

}  // namespace

std::vector<std::string> RecordingSyncInterceptor::methods() const {
  std::vector<std::string> names;
  for (const Call& call : calls) names.push_back(call.method);
  return names;
}

Task<void> RecordingSyncInterceptor::record(std::string method, Json args) {
  calls.push_back({std::move(method), std::move(args)});
  if (failNext) {
    failNext = false;
    throw std::runtime_error("hand-over failed");
  }
  co_return;
}

void RecordingSyncInterceptor::recordInside(DatabaseSession&, const StoredChanges& changes) {
  for (const StoredChange& change : changes) {
    Json audit = nullptr;
    if (change.audit) {
      audit = {{"action", std::string(enumName(change.audit->action))},
               {"details", optionalText(change.audit->details)},
               {"reason", optionalText(change.audit->reason)}};
      if (change.audit->oldValues) audit["oldValues"] = *change.audit->oldValues;
      if (change.audit->newValues) audit["newValues"] = *change.audit->newValues;
    }
    calls.push_back({std::string(nameOf(change.kind)) + " " + change.entityType,
                     {{"id", change.entityId},
                      {"row", change.row ? *change.row : Json(nullptr)},
                      {"audit", audit},
                      {"reason", optionalText(change.commandReason)}}});
  }
  if (failNext) {
    failNext = false;
    throw std::runtime_error("hand-over failed");
  }
}

Task<void> RecordingSyncInterceptor::onOperation(Operation operation) {
  return record("onOperation", {{"type", std::string(nameOf(operation.type))},
                                {"entityType", operation.entityType},
                                {"entityId", operation.entityId},
                                {"data", operation.data ? *operation.data : Json(nullptr)}});
}

Task<void> RecordingSyncInterceptor::syncProductStockDelta(std::string productId, double delta) {
  return record("syncProductStockDelta", {{"id", productId}, {"delta", delta}});
}
Task<void> RecordingSyncInterceptor::syncIngredientStockDelta(std::string ingredientId, double delta) {
  return record("syncIngredientStockDelta", {{"id", ingredientId}, {"delta", delta}});
}

Task<void> RecordingSyncInterceptor::syncSaleEdit(std::vector<SaleItem> lines, Sale sale, Json newValues,
                                                  Json oldValues, std::map<std::string, int> quantityChangeByProduct,
                                                  std::string reason, std::vector<std::string> removedLineIds) {
  Json changes = Json::object();
  for (const auto& [productId, change] : quantityChangeByProduct) changes[productId] = change;
  return record("syncSaleEdit", {{"lines", rowsJson(lines)},
                                 {"sale", sale.toJson()},
                                 {"newValues", newValues},
                                 {"oldValues", oldValues},
                                 {"quantityChangeByProduct", changes},
                                 {"reason", reason},
                                 {"removedLineIds", removedLineIds}});
}
Task<void> RecordingSyncInterceptor::syncSaleDelete(std::string saleId) {
  return record("syncSaleDelete", {{"id", saleId}});
}
Task<void> RecordingSyncInterceptor::syncSaleReturn(std::vector<ReturnedLine> lines, std::optional<std::string> notes,
                                                    ReturnReason reason, std::string returnId, std::string saleId,
                                                    double total, std::string userId) {
  Json returned = Json::array();
  for (const ReturnedLine& line : lines) {
    returned.push_back({{"saleItemId", line.saleItemId}, {"quantity", line.quantity},
                        {"productId", optionalText(line.productId)}});
  }
  return record("syncSaleReturn", {{"lines", returned},
                                   {"notes", optionalText(notes)},
                                   {"reason", std::string(enumName(reason))},
                                   {"id", returnId},
                                   {"saleId", saleId},
                                   {"total", total},
                                   {"userId", userId}});
}
Task<void> RecordingSyncInterceptor::syncSaleReturnDelete(std::string returnId) {
  return record("syncSaleReturnDelete", {{"id", returnId}});
}

Task<void> RecordingSyncInterceptor::syncWorkingTurnOpen(std::optional<std::string> notes, std::string id,
                                                         std::string userId, double initialCash, double initialTax) {
  return record("syncWorkingTurnOpen", {{"notes", optionalText(notes)},
                                        {"id", id},
                                        {"userId", userId},
                                        {"initialCash", initialCash},
                                        {"initialTax", initialTax}});
}
Task<void> RecordingSyncInterceptor::syncWorkingTurnClose(WorkingTurn turn, std::optional<std::string> reason) {
  return record("syncWorkingTurnClose", {{"notes", optionalText(turn.notes)},
                                         {"reason", optionalText(reason)},
                                         {"id", turn.id},
                                         {"declaredCash", turn.declaredCash.value_or(0)},
                                         {"closedByUserId", optionalText(turn.closedByUserId)},
                                         {"taxAmount", turn.taxAmount}});
}
Task<void> RecordingSyncInterceptor::syncWorkingTurnSalesUpdate(std::string id, double accumulatedSales,
                                                                double taxAmount) {
  return record("syncWorkingTurnSalesUpdate",
                {{"id", id}, {"accumulatedSales", accumulatedSales}, {"taxAmount", taxAmount}});
}

Task<void> RecordingSyncInterceptor::syncPurchase(std::vector<PurchaseItem> items, Purchase purchase) {
  return record("syncPurchase", {{"items", rowsJson(items)}, {"purchase", purchase.toJson()}});
}
Task<void> RecordingSyncInterceptor::syncPurchaseUpdate(std::vector<PurchaseItem> newItems,
                                                        std::vector<PurchaseItem> oldItems, Purchase purchase,
                                                        std::optional<std::string> reason) {
  return record("syncPurchaseUpdate", {{"newItems", rowsJson(newItems)},
                                       {"oldItems", rowsJson(oldItems)},
                                       {"purchase", purchase.toJson()},
                                       {"reason", optionalText(reason)}});
}
Task<void> RecordingSyncInterceptor::syncPurchaseDelete(std::string id, std::optional<std::string> reason) {
  return record("syncPurchaseDelete", {{"id", id}, {"reason", reason ? Json(*reason) : Json(nullptr)}});
}
Task<void> RecordingSyncInterceptor::syncMermaDelete(Merma record_, std::string reason) {
  return record("syncMermaDelete", {{"record", record_.toJson()}, {"reason", reason}});
}
Task<void> RecordingSyncInterceptor::syncMerma(Merma record_, std::optional<StockMovement> movement) {
  return record("syncMerma",
                {{"record", record_.toJson()}, {"movement", movement ? movement->toJson() : Json(nullptr)}});
}
Task<void> RecordingSyncInterceptor::syncMermaUpdate(Merma oldRecord, std::optional<std::string> reason,
                                                     Merma newRecord, std::optional<StockMovement> movement) {
  return record("syncMermaUpdate", {{"oldRecord", oldRecord.toJson()},
                                    {"reason", optionalText(reason)},
                                    {"newRecord", newRecord.toJson()},
                                    {"movement", movement ? movement->toJson() : Json(nullptr)}});
}




}  // namespace tarvex::testing
