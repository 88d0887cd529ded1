// SPDX-License-Identifier: MIT
// The hand-overs of master data, users and payroll: catalog, suppliers,
// currencies, taxes, customers, expenses and their categories, users with
// their modules and areas, payroll runs with their lines and payroll settings.
#include <string>
#include <utility>
#include <vector>

#include "core/values/format_real.h"
#include "network/providers/sync_hand_over_data.h"
#include "network/providers/sync_write_interceptor.h"
#include "network/server/queries/entity_serializers.h"

namespace tarvex {

using hand_over::dateOrNull;
using hand_over::orNull;
using hand_over::upsertOperation;
using hand_over::without;

namespace {

// Turns each write of master data into an operation for the other terminals and a note for the
// audit log. A method builds the record's wire form, drops the fields that must not travel, and
// passes both to handOver; simple deletes go by id to handOverDelete, and payroll lines go through
// route. Where one method serves creation and editing, `isUpdate` picks the audit action here and
// the operation type in upsertOperation, so both must get the same flag. Each hand-over is
// awaited, so its error reaches the caller.
AuditAction upsertAction(bool isUpdate) { return isUpdate ? AuditAction::update : AuditAction::create; }

/// A product as it travels: every stored image in full, no creation or update time.
Json productData(const Product& product) {
  // The images themselves are in the data, so their count is left out along with the times.
  return without(product.toWire(/*includeImages=*/true), {"imageCount", "createdAt", "updatedAt"});
}

// Same shape as productData: images included, count and times removed. A change to what travels
// for one usually concerns the other.
Json ingredientData(const Ingredient& ingredient) {
  return without(ingredient.toWire(/*includeImages=*/true), {"imageCount", "createdAt", "updatedAt"});
}

/// A user as it travels: never a password, PIN or hash, nor its times.
Json userData(const User& user, const std::vector<TarvexModules>& modules) {
  Json data = without(userToJson(user, modules), {"createdAt", "updatedAt"});
  // Erased by name whatever userToJson puts in, so the rule holds even if that serializer changes.
  // A new secret field of the user has to be added to this list.
  for (const char* secret : {"password", "pin", "passwordHash"}) data.erase(secret);
  return data;
}

}  // namespace

// ---- Catalog -------------------------------------------------------------------

Task<void> SyncWriteInterceptor::syncProductCreate(Product product) {
  // The parameter is taken by value and lives in the coroutine frame, so the record stays valid
  // while the hand-over is awaited. The audit text is the product's name alone.
  auto handing = handOver(AuditAction::create, Operation::make(OperationType::create, "product", product.id,
                                                               productData(product)),
                          AuditNote{.details = product.name});
  co_await std::move(handing);
}

Task<void> SyncWriteInterceptor::syncProductUpdate(Product product) {
  // The whole product goes again, images included, not just the fields that changed.
  auto handing = handOver(AuditAction::update, Operation::make(OperationType::update, "product", product.id,
                                                               productData(product)),
                          AuditNote{.details = product.name});
  co_await std::move(handing);
}

Task<void> SyncWriteInterceptor::syncIngredientCreate(Ingredient ingredient) {
  auto handing = handOver(AuditAction::create, Operation::make(OperationType::create, "ingredient", ingredient.id,
                                                               ingredientData(ingredient)),
                          AuditNote{.details = ingredient.name});
  co_await std::move(handing);
}

Task<void> SyncWriteInterceptor::syncIngredientUpdate(Ingredient ingredient) {
  // As with products, an edit resends the full record under the same id.
  auto handing = handOver(AuditAction::update, Operation::make(OperationType::update, "ingredient", ingredient.id,
                                                               ingredientData(ingredient)),
                          AuditNote{.details = ingredient.name});
  co_await std::move(handing);
}

Task<void> SyncWriteInterceptor::syncProductCategory(ProductCategory category, bool isUpdate) {
  // The category's wire form goes unfiltered, whatever toWire() holds, unlike products and
  // suppliers.
  auto handing = handOver(upsertAction(isUpdate),
                          upsertOperation(isUpdate, "productCategory", category.id, category.toWire()),
                          AuditNote{.details = category.name});
  co_await std::move(handing);
}

// Not a coroutine: it returns the task of handOverDelete directly. Only the id is known here, so
// no name can be given for the audit.
Task<void> SyncWriteInterceptor::syncProductCategoryDelete(std::string id) { return handOverDelete("productCategory", std::move(id)); }

// ---- Suppliers -----------------------------------------------------------------

Task<void> SyncWriteInterceptor::syncSupplier(Supplier supplier, bool isUpdate) {
  auto handing = handOver(upsertAction(isUpdate),
                          upsertOperation(isUpdate, "supplier", supplier.id,
                                          without(supplier.toWire(), {"createdAt", "updatedAt"})),
                          AuditNote{.details = supplier.name});
  co_await std::move(handing);
}

Task<void> SyncWriteInterceptor::syncSupplierDelete(std::string id) { return handOverDelete("supplier", std::move(id)); }

// ---- Users ---------------------------------------------------------------------

Task<void> SyncWriteInterceptor::syncUser(User user, std::vector<TarvexModules> modules, bool isUpdate) {
  // The modules travel inside the user's own data, so a change of modules alone is also handed
  // over as an update of the user.
  auto handing = handOver(upsertAction(isUpdate), upsertOperation(isUpdate, "user", user.id, userData(user, modules)),
                          AuditNote{.details = user.name});
  co_await std::move(handing);
}

Task<void> SyncWriteInterceptor::syncUserDelete(std::string userId) {
  // The note is empty because only the id is at hand; `userId` is copied into the operation.
  auto handing = handOver(AuditAction::delete_, Operation::make(OperationType::delete_, "user", userId), AuditNote{});
  co_await std::move(handing);
}

Task<void> SyncWriteInterceptor::syncUserAreas(std::string userId, std::vector<std::string> areaIds) {
  std::string listed;
  // The separator is added only once something is listed: "a1" and "a2" give "a1, a2", and an
  // empty list gives an empty text.
  for (const std::string& id : areaIds) listed += (listed.empty() ? "" : ", ") + id;
  // The full list of the user's areas goes as one update whose entity id is the user's, not an
  // area's. An empty list is still sent, with no areas in it.
  Json data{{"userId", userId}, {"areaIds", areaIds}};
  auto handing = handOver(AuditAction::assignAreas,
                          Operation::make(OperationType::update, "userArea", userId, std::move(data)),
                          AuditNote{.details = "Áreas: " + listed});
  co_await std::move(handing);
}

// ---- Business configuration --------------------------------------------------------

Task<void> SyncWriteInterceptor::syncCurrency(Currency currency, bool isUpdate) {
  // The audit text joins code and name, such as "USD - Dollar".
  auto handing = handOver(upsertAction(isUpdate),
                          upsertOperation(isUpdate, "currency", currency.id, currency.toWire()),
                          AuditNote{.details = currency.code + " - " + currency.name});
  co_await std::move(handing);
}

Task<void> SyncWriteInterceptor::syncCurrencyDelete(std::string id) { return handOverDelete("currency", std::move(id)); }

Task<void> SyncWriteInterceptor::syncTax(Tax tax, bool isUpdate) {
  // Built field by field and not with toWire(), so a field added to Tax travels only once it is
  // added here. The optional fields keep their keys even when they have no value.
  Json data{{"id", tax.id},
            {"name", tax.name},
            {"rate", tax.rate},
            {"isActive", tax.isActive},
            {"startDate", dateOrNull(tax.startDate)},
            {"endDate", dateOrNull(tax.endDate)},
            {"note", orNull(tax.note)},
            {"iconCode", orNull(tax.iconCode)},
            {"colorValue", orNull(tax.colorValue)}};
  // The rate is printed as stored, with a percent sign after it and no multiplication by 100.
  auto handing = handOver(upsertAction(isUpdate), upsertOperation(isUpdate, "tax", tax.id, std::move(data)),
                          AuditNote{.details = tax.name + " - " + formatReal(tax.rate) + "%"});
  co_await std::move(handing);
}

Task<void> SyncWriteInterceptor::syncTaxDelete(std::string id) { return handOverDelete("tax", std::move(id)); }

Task<void> SyncWriteInterceptor::syncCustomer(Customer customer, bool isUpdate) {
  // The creation and update times are removed, as for suppliers.
  auto handing = handOver(upsertAction(isUpdate),
                          upsertOperation(isUpdate, "customer", customer.id,
                                          without(customer.toWire(), {"createdAt", "updatedAt"})),
                          AuditNote{.details = customer.name});
  co_await std::move(handing);
}

Task<void> SyncWriteInterceptor::syncCustomerDelete(std::string id) { return handOverDelete("customer", std::move(id)); }

// ---- Expenses --------------------------------------------------------------------

Task<void> SyncWriteInterceptor::syncExpense(Expense expense, bool isUpdate, std::optional<std::string> reason) {
  // The audit text is category and amount with two decimals: "Rent" and 1250.5 give "Rent:
  // 1250.50". The reason is optional here; operationToCommand attaches it to an update or delete
  // only where MutationPolicy requires one.
  auto handing = handOver(upsertAction(isUpdate), upsertOperation(isUpdate, "expense", expense.id, expense.toWire()),
                          AuditNote{.details = expense.category + ": " + formatFixed(expense.amount, 2),
                                    .reason = std::move(reason)});
  co_await std::move(handing);
}

Task<void> SyncWriteInterceptor::syncExpenseDelete(std::string id, std::optional<std::string> reason) {
  // Uses handOver and not handOverDelete so that the user's reason goes along; the note has no
  // details.
  auto handing = handOver(AuditAction::delete_, Operation::make(OperationType::delete_, "expense", id),
                          AuditNote{.reason = std::move(reason)});
  co_await std::move(handing);
}

Task<void> SyncWriteInterceptor::syncExpenseCategory(ExpenseCategory category, bool isUpdate) {
  auto handing = handOver(upsertAction(isUpdate),
                          upsertOperation(isUpdate, "expenseCategory", category.id, category.toWire()),
                          AuditNote{.details = category.name});
  co_await std::move(handing);
}

Task<void> SyncWriteInterceptor::syncExpenseCategoryDelete(std::string id) { return handOverDelete("expenseCategory", std::move(id)); }

Task<void> SyncWriteInterceptor::syncFixedExpense(FixedExpense fixedExpense, bool isUpdate) {
  // An edit of a fixed expense takes no reason, while its delete below does.
  auto handing = handOver(upsertAction(isUpdate),
                          upsertOperation(isUpdate, "fixedExpense", fixedExpense.id, fixedExpense.toWire()),
                          AuditNote{.details = fixedExpense.category + ": " + formatFixed(fixedExpense.amount, 2)});
  co_await std::move(handing);
}

Task<void> SyncWriteInterceptor::syncFixedExpenseDelete(std::string id, std::optional<std::string> reason) {
  auto handing = handOver(AuditAction::delete_, Operation::make(OperationType::delete_, "fixedExpense", id),
                          AuditNote{.reason = std::move(reason)});
  co_await std::move(handing);
}

// ---- Payroll ---------------------------------------------------------------------

Task<void> SyncWriteInterceptor::syncPayrollRun(PayrollRun run, std::vector<PayrollItem> items, bool isUpdate,
                                                std::optional<std::string> reason,
                                                std::vector<std::string> removedItemIds) {
  // The run goes first, then the removed lines, then the current ones. For a run edited from lines
  // A, B and C to A and B that is: update of the run, delete of C, create of A, create of B. An
  // error at one step ends the method, and the later steps are not handed over.
  const std::string runId = run.id;
  auto handing = handOver(upsertAction(isUpdate), upsertOperation(isUpdate, "payrollRun", runId, run.toWire()),
                          AuditNote{.details = "Payroll run " + runId, .reason = reason});
  co_await std::move(handing);
  // A line taken off the run goes as a delete: resending the remaining lines
  // alone would leave it on every other terminal.
  for (const std::string& id : removedItemIds) {
    auto removing = route(Operation::make(OperationType::delete_, "payrollItem", id), reason);
    co_await std::move(removing);
  }
  // Every current line is sent, changed or not, and as a create even when the run is an update, so
  // a line already known goes out again under its old id. The reason is copied for each line, and
  // only the run itself has an audit note.
  for (const PayrollItem& item : items) {
    auto sending = route(Operation::make(OperationType::create, "payrollItem", item.id, item.toWire()), reason);
    co_await std::move(sending);
  }
}

// The entity id is that of the settings record, while the audit text names the user it belongs to.
Task<void> SyncWriteInterceptor::syncPayrollConfig(EmployeePayrollConfigData config) {
  // Always an update: every receiver writes a user's settings as an upsert.
  auto handing = handOver(AuditAction::update,
                          Operation::make(OperationType::update, "payrollConfig", config.id, config.toWire()),
                          AuditNote{.details = "Payroll config " + config.userId});
  co_await std::move(handing);
}

}  // namespace tarvex
