// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "core/values/value_type.h"
#include "network/sync/sync_interceptor.h"

namespace tarvex::testing {

/// An interceptor that records each hand-over, in order: each change a write
/// stored (recordInside), or the method's name and its arguments as JSON
/// (rows by their row JSON). `failNext` makes the next hand-over throw after
/// recording it, which rolls a write back.
class RecordingSyncInterceptor final : public SyncInterceptor {
 public:
  struct Call {
    std::string method;
    Json args;
  };

  using SyncInterceptor::SyncInterceptor;

  std::vector<Call> calls;
  bool failNext = false;

  /// The recorded methods' names, in order.
  std::vector<std::string> methods() const;
  void clear() { calls.clear(); }

  Task<void> onOperation(Operation operation) override;

  Task<void> syncProductStockDelta(std::string productId, double delta) override;
  Task<void> syncIngredientStockDelta(std::string ingredientId, double delta) override;

  Task<void> syncSaleEdit(std::vector<SaleItem> lines, Sale sale, Json newValues, Json oldValues,
                          std::map<std::string, int> quantityChangeByProduct, std::string reason,
                          std::vector<std::string> removedLineIds) override;
  Task<void> syncSaleDelete(std::string saleId) override;
  Task<void> syncSaleReturn(std::vector<ReturnedLine> lines, std::optional<std::string> notes, ReturnReason reason,
                            std::string returnId, std::string saleId, double total, std::string userId) override;
  Task<void> syncSaleReturnDelete(std::string returnId) override;

  Task<void> syncWorkingTurnOpen(std::optional<std::string> notes, std::string id, std::string userId,
                                 double initialCash, double initialTax) override;
  Task<void> syncWorkingTurnClose(WorkingTurn turn, std::optional<std::string> reason) override;
  Task<void> syncWorkingTurnSalesUpdate(std::string id, double accumulatedSales, double taxAmount) override;

  Task<void> syncPurchase(std::vector<PurchaseItem> items, Purchase purchase) override;
  Task<void> syncPurchaseUpdate(std::vector<PurchaseItem> newItems, std::vector<PurchaseItem> oldItems,
                                Purchase purchase, std::optional<std::string> reason) override;
  Task<void> syncPurchaseDelete(std::string id, std::optional<std::string> reason = std::nullopt) override;
  Task<void> syncMermaDelete(Merma record, std::string reason) override;
  Task<void> syncMerma(Merma record, std::optional<StockMovement> movement) override;
  Task<void> syncMermaUpdate(Merma oldRecord, std::optional<std::string> reason, Merma newRecord,
                             std::optional<StockMovement> movement) override;




 protected:
  /// Each stored change as a call "<kind> <entityType>" ("create currency")
  /// with {"id", "row", "audit": {"action", "details", "reason"}, "reason"}.
  void recordInside(DatabaseSession& session, const StoredChanges& changes) override;

 private:
  Task<void> record(std::string method, Json args);
};

}  // namespace tarvex::testing
