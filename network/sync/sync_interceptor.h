// SPDX-License-Identifier: MIT
#pragma once

// SyncInterceptor: where every local write that other terminals must see is
// handed over. A repository writes through commitWithHandOver(): the process's
// interceptor runs the hand-over inside the write's own transaction, so the
// rows, their audit entry and (on a server) their change-log rows commit
// together, and the change events leave only after that commit. A repository
// that still calls a hand-over itself does so after its transaction has
// committed, never inside it, so a rolled-back write never leaves the device.
//
// This class is the local-mode behaviour: every hand-over does nothing and
// only requireAdmin() checks. The sync layer derives from it to write the
// audit entry, log and broadcast the change (server) or send it to the
// server as a command (client), reading the mode at each call. Tests use the
// recording interceptor of tests/support.
//
// The methods are grouped by business area; a new hand-over goes into its
// area's group.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/providers/provider.h"
#include "data/database/app_database.h"
#include "core/values/value_type.h"
#include "data/daos/sales_dao.h"
#include "data/enums/audit_action.h"
#include "data/enums/comanda_status.h"
#include "data/enums/return_reason.h"
#include "data/enums/tarvex_modules.h"
#include "data/enums/user_role.h"
#include "data/tables/comanda_items.h"
#include "data/tables/comandas.h"
#include "data/tables/currencies.h"
#include "data/tables/customers.h"
#include "data/tables/employee_payroll_config.h"
#include "data/tables/expense_categories.h"
#include "data/tables/expenses.h"
#include "data/tables/fixed_expenses.h"
#include "data/tables/ingredients.h"
#include "data/tables/mermas.h"
#include "data/tables/payroll_items.h"
#include "data/tables/payroll_runs.h"
#include "data/tables/pre_sales.h"
#include "data/tables/product_categories.h"
#include "data/tables/products.h"
#include "data/tables/purchase_items.h"
#include "data/tables/purchases.h"
#include "data/tables/sale_items.h"
#include "data/tables/sales.h"
#include "data/tables/stock_movements.h"
#include "data/tables/suppliers.h"
#include "data/tables/taxes.h"
#include "data/tables/users.h"
#include "data/tables/working_turns.h"
#include "network/sync/hand_over_values.h"
#include "network/sync/operation.h"
#include "network/sync/stored_change.h"

namespace tarvex {

class HandOverJournal;

class SyncInterceptor {
 public:
  /// Gives the signed-in user's role, or none while nobody is signed in.
  using SignedInRole = std::function<std::optional<UserRole>()>;

  explicit SyncInterceptor(SignedInRole signedInRole) : signedInRole_(std::move(signedInRole)) {}
  virtual ~SyncInterceptor() = default;
  SyncInterceptor(const SyncInterceptor&) = delete;
  SyncInterceptor& operator=(const SyncInterceptor&) = delete;

  /// Returns when the signed-in user is an administrator.
  /// @throw Refusal protectedRecordsAdminOnly
  void requireAdmin() const;

  /// One change as it is; the plain hand-over the sync… methods end in.
  virtual Task<void> onOperation(Operation operation);

  /// A local write and its hand-over as one transaction job: `write` runs,
  /// then `handOver` is given its result inside the same transaction
  /// (HandOverJournal), so the write, its audit entries and its change-log
  /// rows commit together and a failed hand-over (HandOverFailed) rolls the
  /// write back. Only a client device's own writes hand over after their
  /// commit (commitThenHandOver), as commands.
  template <class R>
  Task<R> commitWithHandOver(AppDatabase& database, TableSet writes, std::function<R(DatabaseSession&)> write,
                             std::function<Task<void>(const R&)> handOver) {
    auto result = std::make_shared<std::optional<R>>();
    auto job = commitJob(
        database, std::move(writes), [result, write = std::move(write)](DatabaseSession& s) { result->emplace(write(s)); },
        [result, handOver = std::move(handOver)]() { return handOver(**result); });
    co_await std::move(job);
    co_return std::move(**result);
  }

  /// A local write that says what it stored: `write` runs, `stored` gives
  /// the changes of its result in the same job, and the journal records them
  /// there (HandOverJournal::record): the rows, their audit entries and their
  /// change-log rows commit together and a failure (HandOverFailed) rolls the
  /// write back. A client device's changes go as commands after the commit;
  /// with `loggedAs` a failed command is logged as "<loggedAs> hand-over
  /// failed: …" and the write's result given, else it is raised.
  template <class R>
  Task<R> commitWithHandOver(AppDatabase& database, TableSet writes, std::function<R(DatabaseSession&)> write,
                             std::function<StoredChanges(const R&)> stored,
                             std::optional<std::string> loggedAs = std::nullopt) {
    auto result = std::make_shared<std::optional<R>>();
    auto job = commitChanges(
        database, std::move(writes),
        [result, write = std::move(write), stored = std::move(stored)](DatabaseSession& s) {
          result->emplace(write(s));
          return stored(**result);
        },
        std::move(loggedAs));
    co_await std::move(job);
    co_return std::move(**result);
  }

  // ---- Catalog -------------------------------------------------------------------
  virtual Task<void> syncProductStockDelta(std::string productId, double delta);
  virtual Task<void> syncIngredientStockDelta(std::string ingredientId, double delta);

  // ---- Sales and returns -----------------------------------------------------------
  /// After a checkout stored the sale `saleId`: the sale as the cart passed
  /// it (createdAt none: now), its lines the cart's lines.
  virtual Task<void> syncSale(std::string saleId, NewSale sale);
  /// After a sale edit: the audit difference of `oldValues` and `newValues`
  /// (SalesDao::saleEditAuditValues), the sale, its removed and current lines,
  /// and the stock change of each product (new minus old quantity).
  virtual Task<void> syncSaleEdit(std::vector<SaleItem> lines, Sale sale, Json newValues, Json oldValues,
                                  std::map<std::string, int> quantityChangeByProduct, std::string reason,
                                  std::vector<std::string> removedLineIds);
  virtual Task<void> syncSaleDelete(std::string saleId);
  /// After a return was stored: its lines, notes, reason, ids, total and user.
  virtual Task<void> syncSaleReturn(std::vector<ReturnedLine> lines, std::optional<std::string> notes,
                                    ReturnReason reason, std::string returnId, std::string saleId, double total,
                                    std::string userId);
  virtual Task<void> syncSaleReturnDelete(std::string returnId);

  // ---- Pre-sales, carts and kitchen orders -------------------------------------------
  virtual Task<void> syncPreSaleCreate(PreSale preSale);
  virtual Task<void> syncPreSalePaid(std::string preSaleId, std::string saleId, std::string cartId);
  virtual Task<void> syncCartInstanceCreate(std::string cartId, std::string name, std::string userId,
                                            std::optional<bool> isActive = {},
                                            std::optional<std::string> discountType = {},
                                            std::optional<double> discountValue = {});
  virtual Task<void> syncCartInstanceUpdate(std::string cartId, CartInstanceChange change);
  virtual Task<void> syncCartInstanceDelete(std::string cartId);
  virtual Task<void> syncCartItemUpsert(CartLineState line);
  virtual Task<void> syncComandaCreate(Comanda comanda, std::vector<ComandaItem> items);
  /// With `updateDependency` the order's parent product is carried too (none clears it).
  virtual Task<void> syncComandaStatusUpdate(std::string comandaId, ComandaStatus status,
                                             std::optional<std::string> dependsOnProductId = {},
                                             bool updateDependency = false);
  virtual Task<void> syncComandaCancel(std::string comandaId, std::string reason);
  virtual Task<void> syncComandaPriorityUpdate(std::string comandaId, std::int64_t priority);
  /// The notes of a kitchen-order line; without a line id the line is named
  /// by its order and product.
  virtual Task<void> syncComandaItemUpdate(std::string comandaId, std::optional<std::string> lineId,
                                           std::string productId, std::int64_t quantity,
                                           std::optional<std::string> notes, std::optional<std::string> cartItemId);

  // ---- Working turns ---------------------------------------------------------------
  virtual Task<void> syncWorkingTurnOpen(std::optional<std::string> notes, std::string id, std::string userId,
                                         double initialCash, double initialTax);
  /// After a turn was closed: the turn as stored (its closer, declared cash,
  /// end time and the tax its sales accumulated) and the audit reason.
  virtual Task<void> syncWorkingTurnClose(WorkingTurn turn, std::optional<std::string> reason);
  virtual Task<void> syncWorkingTurnSalesUpdate(std::string id, double accumulatedSales, double taxAmount = 0);

  // ---- Purchasing and stock --------------------------------------------------------
  virtual Task<void> syncPurchase(std::vector<PurchaseItem> items, Purchase purchase);
  virtual Task<void> syncPurchaseUpdate(std::vector<PurchaseItem> newItems, std::vector<PurchaseItem> oldItems,
                                        Purchase purchase, std::optional<std::string> reason);
  /// A deleted purchase; `reason` is the administrator's justification.
  virtual Task<void> syncPurchaseDelete(std::string id, std::optional<std::string> reason = std::nullopt);
  /// A new waste record with its own ledger movement (the one under the
  /// record's id; none when the ledger has none).
  virtual Task<void> syncMerma(Merma record, std::optional<StockMovement> movement);
  /// An edited waste record: as it stood, the edit's reason, as it stands now
  /// and its rewritten movement (under the record's id).
  virtual Task<void> syncMermaUpdate(Merma oldRecord, std::optional<std::string> reason, Merma newRecord,
                                     std::optional<StockMovement> movement);
  /// A deleted waste record as it stood, with the administrator's reason; a
  /// receiver's delete gives its quantity back and drops its own movement.
  virtual Task<void> syncMermaDelete(Merma record, std::string reason);

  // ---- Users -------------------------------------------------------------------------

  // ---- Business configuration --------------------------------------------------------

  // ---- Expenses and payroll ----------------------------------------------------------

 protected:
  /// The job of a write that says what it stored, in one transaction with
  /// recordInside() of its changes; here nothing else. `loggedAs` as in
  /// commitWithHandOver.
  virtual Task<void> commitChanges(AppDatabase& database, TableSet writes,
                                   std::function<StoredChanges(DatabaseSession&)> job,
                                   std::optional<std::string> loggedAs);
  /// What the journal does with a write's changes inside its transaction; a
  /// failure rolls the write back. Here nothing.
  virtual void recordInside(DatabaseSession& session, const StoredChanges& changes);

  /// The write job `job` in one transaction, `record` of its changes in it.
  static Task<void> commitRecorded(AppDatabase& database, TableSet writes,
                                   std::function<StoredChanges(DatabaseSession&)> job,
                                   std::function<void(DatabaseSession&, const StoredChanges&)> record);

  /// commitWithHandOver() without its result; here commitInside with a
  /// journal that logs no change and names nobody in audit entries.
  virtual Task<void> commitJob(AppDatabase& database, TableSet writes, std::function<void(DatabaseSession&)> write,
                               std::function<Task<void>()> handOver);
  /// The write and, in its transaction, the hand-over with `journal` current.
  static Task<void> commitInside(AppDatabase& database, TableSet writes, std::function<void(DatabaseSession&)> write,
                                 std::function<Task<void>()> handOver, std::shared_ptr<HandOverJournal> journal);
  /// The write job, then the hand-over after its commit; its error reaches the caller.
  static Task<void> commitThenHandOver(AppDatabase& database, TableSet writes,
                                       std::function<void(DatabaseSession&)> write,
                                       std::function<Task<void>()> handOver);

 private:
  SignedInRole signedInRole_;
};

/// The one interceptor of the process, for its whole life; it reads the mode
/// at each write, so it does not change with it. Its role source is the
/// sign-in state (authProvider). Built in network/providers
/// (SyncWriteInterceptor).
extern const Provider<std::shared_ptr<SyncInterceptor>> syncInterceptorProvider;

}  // namespace tarvex
