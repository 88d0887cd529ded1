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

Task<void> SyncInterceptor::onAuditedOperation(AuditAction, Operation operation, std::optional<std::string>) {
  auto handing = onOperation(std::move(operation));
  co_await std::move(handing);
}

Task<void> SyncInterceptor::commitJob(AppDatabase& database, TableSet writes,
                                      std::function<void(DatabaseSession&)> write, std::function<Task<void>()> handOver) {
  auto inside = commitInside(database, std::move(writes), std::move(write), std::move(handOver),
                             std::make_shared<HandOverJournal>(false, std::nullopt));
  co_await std::move(inside);
}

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

Task<void> SyncInterceptor::syncProductCreate(Product) { co_return; }
Task<void> SyncInterceptor::syncProductUpdate(Product) { co_return; }
Task<void> SyncInterceptor::syncProductStockDelta(std::string, double) { co_return; }
Task<void> SyncInterceptor::syncIngredientCreate(Ingredient) { co_return; }
Task<void> SyncInterceptor::syncIngredientUpdate(Ingredient) { co_return; }
Task<void> SyncInterceptor::syncIngredientStockDelta(std::string, double) { co_return; }
Task<void> SyncInterceptor::syncProductCategory(ProductCategory, bool) { co_return; }
Task<void> SyncInterceptor::syncProductCategoryDelete(std::string) { co_return; }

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

Task<void> SyncInterceptor::syncSupplier(Supplier, bool) { co_return; }
Task<void> SyncInterceptor::syncSupplierDelete(std::string) { co_return; }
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

Task<void> SyncInterceptor::syncUser(User, std::vector<TarvexModules>, bool) { co_return; }
Task<void> SyncInterceptor::syncUserDelete(std::string) { co_return; }
Task<void> SyncInterceptor::syncUserAreas(std::string, std::vector<std::string>) { co_return; }

Task<void> SyncInterceptor::syncCurrency(Currency, bool) { co_return; }
Task<void> SyncInterceptor::syncCurrencyDelete(std::string) { co_return; }
Task<void> SyncInterceptor::syncTax(Tax, bool) { co_return; }
Task<void> SyncInterceptor::syncTaxDelete(std::string) { co_return; }
Task<void> SyncInterceptor::syncCustomer(Customer, bool) { co_return; }
Task<void> SyncInterceptor::syncCustomerDelete(std::string) { co_return; }
Task<void> SyncInterceptor::syncAppSetting(std::string, std::string) { co_return; }

Task<void> SyncInterceptor::syncExpense(Expense, bool, std::optional<std::string>) { co_return; }
Task<void> SyncInterceptor::syncExpenseDelete(std::string, std::optional<std::string>) { co_return; }
Task<void> SyncInterceptor::syncExpenseCategory(ExpenseCategory, bool) { co_return; }
Task<void> SyncInterceptor::syncExpenseCategoryDelete(std::string) { co_return; }
Task<void> SyncInterceptor::syncFixedExpense(FixedExpense, bool) { co_return; }
Task<void> SyncInterceptor::syncFixedExpenseDelete(std::string, std::optional<std::string>) { co_return; }
Task<void> SyncInterceptor::syncPayrollRun(PayrollRun, std::vector<PayrollItem>, bool, std::optional<std::string>,
                                           std::vector<std::string>) {
  co_return;
}
Task<void> SyncInterceptor::syncPayrollConfig(EmployeePayrollConfigData) { co_return; }

}  // namespace tarvex
