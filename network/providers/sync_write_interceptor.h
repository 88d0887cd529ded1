// SPDX-License-Identifier: MIT
#pragma once
// The interceptor of every mode. Each hand-over first writes the audit entry
// for the signed-in user, then routes its operations by the mode read at that
// moment:
//   server  one change-log row each, then one change event through the held
//           SyncServer. A write made through commitWithHandOver() has its
//           audit entry and change-log rows in its own transaction and its
//           events sent after the commit; a hand-over called on its own
//           after a commit logs and swallows its failures (the write stays);
//   client  one command each through the session's command gateway; a refused
//           or failed command (also: not connected) is raised to the caller;
//   local   nothing leaves the device.
// On a server the audit entry itself travels first, as a create of
// "auditLog"; a client writes none, as the server audits every command it
// accepts. Every hand-over runs after its write has committed (the sale
// edit too), so nothing a rolled-back write did is logged or broadcast.
// The hand-overs are split by area: sales, returns, pre-sales and turns in
// _sales.cc, master data, users and payroll in _master_data.cc, carts,
// kitchen orders, purchases and waste in _orders.cc.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/async/spawn.h"
#include "core/providers/provider_container.h"
#include "data/enums/audit_action.h"
#include "data/enums/stock_entity_type.h"
#include "data/tables/audit_logs.h"
#include "network/sync/command.h"
#include "network/sync/hand_over_journal.h"
#include "network/sync/sync_interceptor.h"

namespace tarvex {

class AppDatabase;

class SyncWriteInterceptor : public SyncInterceptor {
 public:
  /// What an audit entry says about a write. With `oldValues` the details are
  /// the changed fields ({"changes": …}) and nothing is written when none
  /// changed; a reason that is not blank goes first, after "Motivo: ".
  struct AuditNote {
    std::optional<std::string> details{};
    std::optional<Json> oldValues{};
    std::optional<Json> newValues{};
    std::optional<std::string> reason{};
  };

  /// Reads the mode, database, sign-in, session and server holder from
  /// `container` at each call; lives no longer than it.
  explicit SyncWriteInterceptor(ProviderContainer& container);

  /// In local and server mode: hand-overs run inside their write's transaction.

  /// Routes one operation by the current mode.
  /// @throw std::runtime_error in client mode: the gateway's error, or "Sync failed".
  Task<void> onOperation(Operation operation) override;

  /// Writes the audit entry and, on a server, carries it; its id, or none
  /// (a client, nothing changed, nobody signed in, the write failed). Never raises.
  Task<std::optional<std::string>> logAudit(AuditAction action, std::optional<std::string> entityId,
                                            std::string entityType, AuditNote note);

  /// The command of an operation: its id, type, entity and data unchanged,
  /// its timestamp. An edit or delete of a protected kind carries the user's
  /// reason under "auditReason", which the server requires.
  static Command operationToCommand(const Operation& operation, const std::optional<std::string>& auditReason);
  /// The data an "auditLog" operation carries: the entry's fields, its reason
  /// included, as the server's snapshot has them.
  static Json auditLogData(const AuditLog& entry);

  // ---- Stock (sync_write_interceptor.cc) -------------------------------------------
  Task<void> syncProductStockDelta(std::string productId, double delta) override;
  Task<void> syncIngredientStockDelta(std::string ingredientId, double delta) override;

  // ---- Sales, returns, pre-sales, working turns (sync_write_interceptor_sales.cc) ----
  Task<void> syncSale(std::string saleId, NewSale sale) override;
  Task<void> syncSaleEdit(std::vector<SaleItem> lines, Sale sale, Json newValues, Json oldValues,
                          std::map<std::string, int> quantityChangeByProduct, std::string reason,
                          std::vector<std::string> removedLineIds) override;
  Task<void> syncSaleDelete(std::string saleId) override;
  Task<void> syncSaleReturn(std::vector<ReturnedLine> lines, std::optional<std::string> notes, ReturnReason reason,
                            std::string returnId, std::string saleId, double total, std::string userId) override;
  Task<void> syncSaleReturnDelete(std::string returnId) override;
  Task<void> syncPreSaleCreate(PreSale preSale) override;
  Task<void> syncPreSalePaid(std::string preSaleId, std::string saleId, std::string cartId) override;
  Task<void> syncWorkingTurnOpen(std::optional<std::string> notes, std::string id, std::string userId,
                                 double initialCash, double initialTax) override;
  Task<void> syncWorkingTurnClose(WorkingTurn turn, std::optional<std::string> reason) override;
  Task<void> syncWorkingTurnSalesUpdate(std::string id, double accumulatedSales, double taxAmount = 0) override;

  // ---- Master data, users, payroll (sync_write_interceptor_master_data.cc) ----------

  // ---- Carts, kitchen orders, purchases, waste (sync_write_interceptor_orders.cc) ----
  Task<void> syncCartInstanceCreate(std::string cartId, std::string name, std::string userId,
                                    std::optional<bool> isActive = {}, std::optional<std::string> discountType = {},
                                    std::optional<double> discountValue = {}) override;
  Task<void> syncCartInstanceUpdate(std::string cartId, CartInstanceChange change) override;
  Task<void> syncCartInstanceDelete(std::string cartId) override;
  Task<void> syncCartItemUpsert(CartLineState line) override;
  Task<void> syncComandaCreate(Comanda comanda, std::vector<ComandaItem> items) override;
  Task<void> syncComandaStatusUpdate(std::string comandaId, ComandaStatus status,
                                     std::optional<std::string> dependsOnProductId = {},
                                     bool updateDependency = false) override;
  Task<void> syncComandaCancel(std::string comandaId, std::string reason) override;
  Task<void> syncComandaPriorityUpdate(std::string comandaId, std::int64_t priority) override;
  Task<void> syncComandaItemUpdate(std::string comandaId, std::optional<std::string> lineId, std::string productId,
                                   std::int64_t quantity, std::optional<std::string> notes,
                                   std::optional<std::string> cartItemId) override;
  Task<void> syncPurchase(std::vector<PurchaseItem> items, Purchase purchase) override;
  Task<void> syncPurchaseUpdate(std::vector<PurchaseItem> newItems, std::vector<PurchaseItem> oldItems,
                                Purchase purchase, std::optional<std::string> reason) override;
  Task<void> syncPurchaseDelete(std::string id, std::optional<std::string> reason = std::nullopt) override;
  Task<void> syncMerma(Merma record, std::optional<StockMovement> movement) override;
  Task<void> syncMermaUpdate(Merma oldRecord, std::optional<std::string> reason, Merma newRecord,
                             std::optional<StockMovement> movement) override;
  Task<void> syncMermaDelete(Merma record, std::string reason) override;

 protected:
  /// In local and server mode one job: the write, then the hand-over inline
  /// in its transaction (HandOverJournal), then, committed, the change events.
  /// In client mode the write, then the hand-over's commands.
  /// @throw HandOverFailed when the hand-over failed: nothing was written.
  Task<void> commitJob(AppDatabase& database, TableSet writes, std::function<void(DatabaseSession&)> write,
                       std::function<Task<void>()> handOver) override;
  /// The same for a write that says what it stored: in local and server mode
  /// the journal records its changes in its transaction and, committed, the
  /// server broadcasts them; in client mode they go as commands after it.
  Task<void> commitChanges(AppDatabase& database, TableSet writes, std::function<StoredChanges(DatabaseSession&)> job,
                           std::optional<std::string> loggedAs) override;

 private:
  /// The audit details of a note; false when it changes no audited field.
  static bool auditDetails(AuditNote& note, std::optional<std::string>& details);
  /// The change events of a committed journal, through the held SyncServer.
  void broadcastCommitted(const std::vector<CommittedChange>& changes);
  /// A client's changes as commands, in order; each carries its reason.
  Task<void> sendChanges(std::shared_ptr<const StoredChanges> changes);
  /// onOperation, with the reason of a protected edit or delete for the command.
  Task<void> route(Operation operation, std::optional<std::string> auditReason);
  Task<void> sendToServer(Operation operation, std::optional<std::string> auditReason);
  Task<void> logAndBroadcast(Operation operation);
  /// The pattern of a hand-over with one operation: the audit entry, then the operation.
  Task<void> handOver(AuditAction action, Operation operation, AuditNote note);
  /// A plain delete's hand-over: its audit entry names no details.
  Task<void> handOverDelete(std::string entityType, std::string id);
  /// The stock change of one product or ingredient, as a derived-effect update.
  static Operation stockDeltaOperation(StockEntityType type, const std::string& id, double delta);
  /// The stock deltas of a product's recipe ingredients, each `factor` × its recipe quantity (zeros skipped).
  Task<void> routeRecipeDeltas(std::string productId, double factor);
  /// The ledger movement a waste record writes under its own id, when it wrote one.
  Task<void> routeLedgerMovement(std::optional<StockMovement> movement);
  /// The stock delta a purchase line brings in: of its ingredient, else of its product.
  /// @throw std::invalid_argument for a line that names neither.
  static Operation purchaseItemStockDelta(const PurchaseItem& item, double quantity);
  /// Each new purchase line, then the stock it brings in.
  Task<void> routePurchaseLines(std::vector<PurchaseItem> items);
  std::shared_ptr<AppDatabase> database() const;
  /// A cart line's audit entry, which its operation does not wait for.
  Task<void> logAuditBeside(std::string lineId, std::string details);

  /// The container while it lives.
  /// @throw std::runtime_error once it is gone (the application closed
  ///        while a write was still under way)
  ProviderContainer& container() const;

  ProviderContainer& container_;
  std::weak_ptr<const bool> containerLifetime_;
  AsyncScope besideAudits_;
};

}  // namespace tarvex
