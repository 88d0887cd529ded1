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

Task<void> RecordingSyncInterceptor::onOperation(Operation operation) {
  return record("onOperation", {{"type", std::string(nameOf(operation.type))},
                                {"entityType", operation.entityType},
                                {"entityId", operation.entityId},
                                {"data", operation.data ? *operation.data : Json(nullptr)}});
}

Task<void> RecordingSyncInterceptor::syncProductCreate(Product product) {
  return record("syncProductCreate", {{"product", product.toJson()}});
}
Task<void> RecordingSyncInterceptor::syncProductUpdate(Product product) {
  return record("syncProductUpdate", {{"product", product.toJson()}});
}
Task<void> RecordingSyncInterceptor::syncProductStockDelta(std::string productId, double delta) {
  return record("syncProductStockDelta", {{"id", productId}, {"delta", delta}});
}
Task<void> RecordingSyncInterceptor::syncIngredientCreate(Ingredient ingredient) {
  return record("syncIngredientCreate", {{"ingredient", ingredient.toJson()}});
}
Task<void> RecordingSyncInterceptor::syncIngredientUpdate(Ingredient ingredient) {
  return record("syncIngredientUpdate", {{"ingredient", ingredient.toJson()}});
}
Task<void> RecordingSyncInterceptor::syncIngredientStockDelta(std::string ingredientId, double delta) {
  return record("syncIngredientStockDelta", {{"id", ingredientId}, {"delta", delta}});
}
Task<void> RecordingSyncInterceptor::syncProductCategory(ProductCategory category, bool isUpdate) {
  return record("syncProductCategory", {{"category", category.toJson()}, {"isUpdate", isUpdate}});
}
Task<void> RecordingSyncInterceptor::syncProductCategoryDelete(std::string id) {
  return record("syncProductCategoryDelete", {{"id", id}});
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

Task<void> RecordingSyncInterceptor::syncSupplier(Supplier supplier, bool isUpdate) {
  return record("syncSupplier", {{"supplier", supplier.toJson()}, {"isUpdate", isUpdate}});
}
Task<void> RecordingSyncInterceptor::syncSupplierDelete(std::string id) {
  return record("syncSupplierDelete", {{"id", id}});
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

Task<void> RecordingSyncInterceptor::syncUser(User user, std::vector<TarvexModules> modules, bool isUpdate) {
  Json names = Json::array();
  for (TarvexModules module : modules) names.push_back(std::string(enumName(module)));
  Json row = user.toJson();
  row.erase("password");
  return record("syncUser", {{"user", row}, {"modules", names}, {"isUpdate", isUpdate}});
}
Task<void> RecordingSyncInterceptor::syncUserDelete(std::string userId) {
  return record("syncUserDelete", {{"id", userId}});
}
Task<void> RecordingSyncInterceptor::syncUserAreas(std::string userId, std::vector<std::string> areaIds) {
  return record("syncUserAreas", {{"userId", userId}, {"areaIds", areaIds}});
}

Task<void> RecordingSyncInterceptor::syncCurrency(Currency currency, bool isUpdate) {
  return record("syncCurrency", {{"currency", currency.toJson()}, {"isUpdate", isUpdate}});
}
Task<void> RecordingSyncInterceptor::syncCurrencyDelete(std::string id) {
  return record("syncCurrencyDelete", {{"id", id}});
}
Task<void> RecordingSyncInterceptor::syncTax(Tax tax, bool isUpdate) {
  return record("syncTax", {{"tax", tax.toJson()}, {"isUpdate", isUpdate}});
}
Task<void> RecordingSyncInterceptor::syncTaxDelete(std::string id) { return record("syncTaxDelete", {{"id", id}}); }
Task<void> RecordingSyncInterceptor::syncCustomer(Customer customer, bool isUpdate) {
  return record("syncCustomer", {{"customer", customer.toJson()}, {"isUpdate", isUpdate}});
}
Task<void> RecordingSyncInterceptor::syncCustomerDelete(std::string id) {
  return record("syncCustomerDelete", {{"id", id}});
}
Task<void> RecordingSyncInterceptor::syncAppSetting(std::string key, std::string value) {
  return record("syncAppSetting", {{"key", key}, {"value", value}});
}

Task<void> RecordingSyncInterceptor::syncExpense(Expense expense, bool isUpdate, std::optional<std::string> reason) {
  return record("syncExpense", {{"expense", expense.toJson()}, {"isUpdate", isUpdate}, {"reason", optionalText(reason)}});
}
Task<void> RecordingSyncInterceptor::syncExpenseDelete(std::string id, std::optional<std::string> reason) {
  return record("syncExpenseDelete", {{"id", id}, {"reason", optionalText(reason)}});
}
Task<void> RecordingSyncInterceptor::syncExpenseCategory(ExpenseCategory category, bool isUpdate) {
  return record("syncExpenseCategory", {{"category", category.toJson()}, {"isUpdate", isUpdate}});
}
Task<void> RecordingSyncInterceptor::syncExpenseCategoryDelete(std::string id) {
  return record("syncExpenseCategoryDelete", {{"id", id}});
}
Task<void> RecordingSyncInterceptor::syncFixedExpense(FixedExpense fixedExpense, bool isUpdate) {
  return record("syncFixedExpense", {{"fixedExpense", fixedExpense.toJson()}, {"isUpdate", isUpdate}});
}
Task<void> RecordingSyncInterceptor::syncFixedExpenseDelete(std::string id, std::optional<std::string> reason) {
  return record("syncFixedExpenseDelete", {{"id", id}, {"reason", optionalText(reason)}});
}
Task<void> RecordingSyncInterceptor::syncPayrollRun(PayrollRun run, std::vector<PayrollItem> items, bool isUpdate,
                                                    std::optional<std::string> reason,
                                                    std::vector<std::string> removedItemIds) {
  return record("syncPayrollRun", {{"run", run.toJson()},
                                   {"items", rowsJson(items)},
                                   {"isUpdate", isUpdate},
                                   {"reason", optionalText(reason)},
                                   {"removedItemIds", removedItemIds}});
}
Task<void> RecordingSyncInterceptor::syncPayrollConfig(EmployeePayrollConfigData config) {
  return record("syncPayrollConfig", {{"config", config.toJson()}});
}

}  // namespace tarvex::testing
