// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <vector>

#include "core/values/value_type.h"
#include "network/sync/sync_interceptor.h"

namespace tarvex::testing {

/// An interceptor that records each hand-over, in order: the method's name
/// and its arguments as JSON (rows by their row JSON). `failNext` makes the
/// next hand-over throw after recording it.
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

  Task<void> syncProductCreate(Product product) override;
  Task<void> syncProductUpdate(Product product) override;
  Task<void> syncProductStockDelta(std::string productId, double delta) override;
  Task<void> syncIngredientCreate(Ingredient ingredient) override;
  Task<void> syncIngredientUpdate(Ingredient ingredient) override;
  Task<void> syncIngredientStockDelta(std::string ingredientId, double delta) override;
  Task<void> syncProductCategory(ProductCategory category, bool isUpdate) override;
  Task<void> syncProductCategoryDelete(std::string id) override;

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

  Task<void> syncSupplier(Supplier supplier, bool isUpdate) override;
  Task<void> syncSupplierDelete(std::string id) override;
  Task<void> syncPurchase(std::vector<PurchaseItem> items, Purchase purchase) override;
  Task<void> syncPurchaseUpdate(std::vector<PurchaseItem> newItems, std::vector<PurchaseItem> oldItems,
                                Purchase purchase, std::optional<std::string> reason) override;
  Task<void> syncPurchaseDelete(std::string id, std::optional<std::string> reason = std::nullopt) override;
  Task<void> syncMermaDelete(Merma record, std::string reason) override;
  Task<void> syncMerma(Merma record, std::optional<StockMovement> movement) override;
  Task<void> syncMermaUpdate(Merma oldRecord, std::optional<std::string> reason, Merma newRecord,
                             std::optional<StockMovement> movement) override;

  Task<void> syncUser(User user, std::vector<TarvexModules> modules, bool isUpdate) override;
  Task<void> syncUserDelete(std::string userId) override;
  Task<void> syncUserAreas(std::string userId, std::vector<std::string> areaIds) override;

  Task<void> syncCurrency(Currency currency, bool isUpdate) override;
  Task<void> syncCurrencyDelete(std::string id) override;
  Task<void> syncTax(Tax tax, bool isUpdate) override;
  Task<void> syncTaxDelete(std::string id) override;
  Task<void> syncCustomer(Customer customer, bool isUpdate) override;
  Task<void> syncCustomerDelete(std::string id) override;
  Task<void> syncAppSetting(std::string key, std::string value) override;

  Task<void> syncExpense(Expense expense, bool isUpdate, std::optional<std::string> reason) override;
  Task<void> syncExpenseDelete(std::string id, std::optional<std::string> reason) override;
  Task<void> syncExpenseCategory(ExpenseCategory category, bool isUpdate) override;
  Task<void> syncExpenseCategoryDelete(std::string id) override;
  Task<void> syncFixedExpense(FixedExpense fixedExpense, bool isUpdate) override;
  Task<void> syncFixedExpenseDelete(std::string id, std::optional<std::string> reason) override;
  Task<void> syncPayrollRun(PayrollRun run, std::vector<PayrollItem> items, bool isUpdate,
                            std::optional<std::string> reason, std::vector<std::string> removedItemIds) override;
  Task<void> syncPayrollConfig(EmployeePayrollConfigData config) override;

 private:
  Task<void> record(std::string method, Json args);
};

}  // namespace tarvex::testing
