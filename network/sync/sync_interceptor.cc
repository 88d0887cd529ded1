// SPDX-License-Identifier: MIT
#include "network/sync/sync_interceptor.h"

#include "network/sync/hand_over_journal.h"

#include "core/l10n/refusal.h"

namespace tarvex {

void SyncInterceptor::requireAdmin() const {
  std::optional<UserRole> role = signedInRole_ ? signedInRole_() : std::nullopt;
  if (role != UserRole::admin) throw Refusal(RefusalKind::protectedRecordsAdminOnly);
}

Task<void> SyncInterceptor::onOperation(Operation) { co_return; }

Task<void> SyncInterceptor::commitJob(AppDatabase& database, TableSet writes,
                                      std::function<void(DatabaseSession&)> write, std::function<Task<void>()> handOver) {
  auto inside = commitInside(database, std::move(writes), std::move(write), std::move(handOver),
                             std::make_shared<HandOverJournal>(false, std::nullopt));
  co_await std::move(inside);
}

Task<void> SyncInterceptor::commitChanges(AppDatabase& database, TableSet writes,
                                          std::function<StoredChanges(DatabaseSession&)> job,
                                          std::optional<std::string>) {
  auto recorded = commitRecorded(database, std::move(writes), std::move(job),
                                 [this](DatabaseSession& session, const StoredChanges& changes) {
                                   recordInside(session, changes);
                                 });
  co_await std::move(recorded);
}

Task<void> SyncInterceptor::commitRecorded(AppDatabase& database, TableSet writes,
                                           std::function<StoredChanges(DatabaseSession&)> job,
                                           std::function<void(DatabaseSession&, const StoredChanges&)> record) {
  auto running = database.runInTransaction(
      std::move(writes), [job = std::move(job), record = std::move(record)](DatabaseSession& session) {
        const StoredChanges changes = job(session);
        try {
          record(session, changes);
        } catch (const std::exception& e) {
          throw HandOverFailed(e.what());
        } catch (...) {
          throw HandOverFailed("the hand-over failed");
        }
      });
  co_await std::move(running);
}

void SyncInterceptor::recordInside(DatabaseSession&, const StoredChanges&) {}

Task<void> SyncInterceptor::commitInside(AppDatabase& database, TableSet writes,
                                         std::function<void(DatabaseSession&)> write,
                                         std::function<Task<void>()> handOver,
                                         std::shared_ptr<HandOverJournal> journal) {
  auto job = database.runInTransaction(
      std::move(writes), [journal, write = std::move(write), handOver = std::move(handOver)](DatabaseSession& session) {
        write(session);
        try {
          journal->runInside(session, handOver());
        } catch (const std::exception& e) {
          throw HandOverFailed(e.what());
        } catch (...) {
          throw HandOverFailed("the hand-over failed");
        }
      });
  co_await std::move(job);
}

Task<void> SyncInterceptor::commitThenHandOver(AppDatabase& database, TableSet writes,
                                               std::function<void(DatabaseSession&)> write,
                                               std::function<Task<void>()> handOver) {
  auto job = database.runInTransaction(std::move(writes), std::move(write));
  co_await std::move(job);
  auto handing = handOver();
  co_await std::move(handing);
}

Task<void> SyncInterceptor::syncProductStockDelta(std::string, double) { co_return; }
Task<void> SyncInterceptor::syncIngredientStockDelta(std::string, double) { co_return; }

Task<void> SyncInterceptor::syncSaleEdit(std::vector<SaleItem>, Sale, Json, Json, std::map<std::string, int>,
                                         std::string, std::vector<std::string>) {
  co_return;
}
Task<void> SyncInterceptor::syncSale(std::string, NewSale) { co_return; }
Task<void> SyncInterceptor::syncSaleDelete(std::string) { co_return; }
Task<void> SyncInterceptor::syncSaleReturn(std::vector<ReturnedLine>, std::optional<std::string>, ReturnReason,
                                           std::string, std::string, double, std::string) {
  co_return;
}
Task<void> SyncInterceptor::syncSaleReturnDelete(std::string) { co_return; }

Task<void> SyncInterceptor::syncPreSaleCreate(PreSale) { co_return; }
Task<void> SyncInterceptor::syncPreSalePaid(std::string, std::string, std::string) { co_return; }
Task<void> SyncInterceptor::syncCartInstanceCreate(std::string, std::string, std::string, std::optional<bool>,
                                                   std::optional<std::string>, std::optional<double>) {
  co_return;
}
Task<void> SyncInterceptor::syncCartInstanceUpdate(std::string, CartInstanceChange) { co_return; }
Task<void> SyncInterceptor::syncCartInstanceDelete(std::string) { co_return; }
Task<void> SyncInterceptor::syncCartItemUpsert(CartLineState) { co_return; }
Task<void> SyncInterceptor::syncComandaCreate(Comanda, std::vector<ComandaItem>) { co_return; }
Task<void> SyncInterceptor::syncComandaStatusUpdate(std::string, ComandaStatus, std::optional<std::string>, bool) {
  co_return;
}
Task<void> SyncInterceptor::syncComandaCancel(std::string, std::string) { co_return; }
Task<void> SyncInterceptor::syncComandaPriorityUpdate(std::string, std::int64_t) { co_return; }
Task<void> SyncInterceptor::syncComandaItemUpdate(std::string, std::optional<std::string>, std::string, std::int64_t,
                                                  std::optional<std::string>, std::optional<std::string>) {
  co_return;
}

Task<void> SyncInterceptor::syncWorkingTurnOpen(std::optional<std::string>, std::string, std::string, double,
                                                double) {
  co_return;
}
Task<void> SyncInterceptor::syncWorkingTurnClose(WorkingTurn, std::optional<std::string>) { co_return; }
Task<void> SyncInterceptor::syncWorkingTurnSalesUpdate(std::string, double, double) { co_return; }

Task<void> SyncInterceptor::syncPurchase(std::vector<PurchaseItem>, Purchase) { co_return; }
Task<void> SyncInterceptor::syncPurchaseUpdate(std::vector<PurchaseItem>, std::vector<PurchaseItem>, Purchase,
                                               std::optional<std::string>) {
  co_return;
}
Task<void> SyncInterceptor::syncPurchaseDelete(std::string, std::optional<std::string>) { co_return; }
Task<void> SyncInterceptor::syncMermaDelete(Merma, std::string) { co_return; }
Task<void> SyncInterceptor::syncMerma(Merma, std::optional<StockMovement>) { co_return; }
Task<void> SyncInterceptor::syncMermaUpdate(Merma, std::optional<std::string>, Merma, std::optional<StockMovement>) {
  co_return;
}




}  // namespace tarvex
