// SPDX-License-Identifier: MIT
#include "network/server/queries/entity_serializers.h"

#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>

#include "data/enums/enum_support.h"
#include "data/utils/base64.h"

namespace tarvex {
namespace {

Json text(const std::optional<std::string>& value) { return value ? Json(*value) : Json(nullptr); }
Json integer(const std::optional<std::int64_t>& value) { return value ? Json(*value) : Json(nullptr); }
Json real(const std::optional<double>& value) { return value ? Json(*value) : Json(nullptr); }
Json date(const DateTime& value) { return value.toIso8601(); }
Json date(const std::optional<DateTime>& value) { return value ? Json(value->toIso8601()) : Json(nullptr); }
template <class E>
Json name(E value) {
  return std::string(enumName(value));
}
template <class E>
Json name(const std::optional<E>& value) {
  return value ? name(*value) : Json(nullptr);
}

// "imageCount" always; "images" after it only when asked for.
void addImages(Json& json, const std::optional<ImageList>& images, bool includeImages) {
  json["imageCount"] = static_cast<std::int64_t>(images ? images->size() : 0);
  if (!includeImages) return;
  if (!images) {
    json["images"] = nullptr;
    return;
  }
  Json encoded = Json::array();
  for (const Bytes& image : images->toVector()) encoded.push_back(base64Encode(image));
  json["images"] = std::move(encoded);
}

template <class Category>
Json categoryToJson(const Category& category) {
  return Json{{"id", category.id},
              {"name", category.name},
              {"iconCode", integer(category.iconCode)},
              {"colorValue", integer(category.colorValue)},
              {"createdAt", date(category.createdAt)}};
}

}  // namespace

Json saleToJson(const Sale& sale) {
  return Json{{"id", sale.id},
              {"subtotal", sale.subtotal},
              {"discount", sale.discount},
              {"discountType", text(sale.discountType)},
              {"discountValue", sale.discountValue},
              {"taxRate", sale.taxRate},
              {"taxAmount", sale.taxAmount},
              {"taxBreakdown", sale.taxBreakdown ? sale.taxBreakdown->toJson() : Json(nullptr)},
              {"total", sale.total},
              {"paymentMethod", sale.paymentMethod},
              {"amountPaid", sale.amountPaid},
              {"change", sale.change},
              {"evidence", text(sale.evidence)},
              {"createdAt", date(sale.createdAt)},
              {"workingTurnId", sale.workingTurnId},
              {"currencyId", text(sale.currencyId)},
              {"exchangeRate", sale.exchangeRate},
              {"customerId", text(sale.customerId)},
              {"servedByUserId", text(sale.servedByUserId)},
              {"returnedTotal", sale.returnedTotal}};
}

Json saleItemToJson(const SaleItem& item) {
  return Json{{"id", item.id},
              {"saleId", item.saleId},
              {"productId", text(item.productId)},
              {"quantity", item.quantity},
              {"price", item.price},
              {"total", item.total},
              {"discountType", text(item.discountType)},
              {"discountValue", item.discountValue},
              {"discountAmount", item.discountAmount},
              {"returnedQuantity", item.returnedQuantity}};
}

Json saleReturnToJson(const SaleReturn& saleReturn) {
  return Json{{"id", saleReturn.id},
              {"saleId", saleReturn.saleId},
              {"reason", name(saleReturn.reason)},
              {"notes", text(saleReturn.notes)},
              {"userId", saleReturn.userId},
              {"total", saleReturn.total},
              {"createdAt", date(saleReturn.createdAt)}};
}

Json saleReturnItemToJson(const SaleReturnItem& item) {
  return Json{{"id", item.id}, {"returnId", item.returnId}, {"saleItemId", item.saleItemId}, {"quantity", item.quantity}};
}

Json preSaleToJson(const PreSale& preSale) {
  return Json{{"id", preSale.id},
              {"cartInstanceId", text(preSale.cartInstanceId)},
              {"saleId", text(preSale.saleId)},
              {"status", name(preSale.status)},
              {"createdAt", date(preSale.createdAt)},
              {"updatedAt", date(preSale.updatedAt)}};
}

Json cartInstanceToJson(const CartInstance& cart) {
  return Json{{"id", cart.id},
              {"userId", cart.userId},
              {"name", cart.name},
              {"isActive", cart.isActive},
              {"discountType", text(cart.discountType)},
              {"discountValue", cart.discountValue},
              {"selectedCustomerId", text(cart.selectedCustomerId)},
              {"selectedCustomerName", text(cart.selectedCustomerName)}};
}

Json cartItemToJson(const CartItem& item) {
  return Json{{"id", item.id},
              {"cartInstanceId", item.cartInstanceId},
              {"productId", item.productId},
              {"quantity", item.quantity},
              {"discountType", text(item.discountType)},
              {"discountValue", item.discountValue},
              {"sendStrategy", name(item.sendStrategy)},
              {"dependsOnProductId", text(item.dependsOnProductId)},
              {"notes", text(item.notes)}};
}

Json comandaToJson(const Comanda& comanda) {
  return Json{{"id", comanda.id},
              {"areaId", comanda.areaId},
              {"preSaleId", comanda.preSaleId},
              {"saleId", text(comanda.saleId)},
              {"workingTurnId", comanda.workingTurnId},
              {"status", name(comanda.status)},
              {"dependsOnProductId", text(comanda.dependsOnProductId)},
              {"cancellationReason", text(comanda.cancellationReason)},
              {"turnNumber", integer(comanda.turnNumber)},
              {"priority", comanda.priority},
              {"createdAt", date(comanda.createdAt)},
              {"updatedAt", date(comanda.updatedAt)}};
}

Json comandaItemToJson(const ComandaItem& item) {
  return Json{{"id", item.id},
              {"comandaId", item.comandaId},
              {"productId", item.productId},
              {"quantity", item.quantity},
              {"notes", text(item.notes)},
              {"cartItemId", text(item.cartItemId)}};
}

Json workingTurnToJson(const WorkingTurn& turn) {
  return Json{{"id", turn.id},
              {"openedByUserId", turn.openedByUserId},
              {"closedByUserId", text(turn.closedByUserId)},
              {"startTime", date(turn.startTime)},
              {"endTime", date(turn.endTime)},
              {"initialCash", turn.initialCash},
              {"initialTax", turn.initialTax},
              {"accumulatedSales", turn.accumulatedSales},
              {"taxAmount", turn.taxAmount},
              {"declaredCash", real(turn.declaredCash)},
              {"notes", text(turn.notes)}};
}

Json inventorySnapshotToJson(const WorkingTurnInventorySnapshot& snapshot) {
  return Json{{"id", snapshot.id},
              {"workingTurnId", snapshot.workingTurnId},
              {"snapshotType", name(snapshot.snapshotType)},
              {"snapshotData", text(snapshot.snapshotData)},
              {"createdAt", date(snapshot.createdAt)}};
}

Json customerToJson(const Customer& customer) {
  return Json{{"id", customer.id},
              {"name", customer.name},
              {"phone", text(customer.phone)},
              {"email", text(customer.email)},
              {"address", text(customer.address)},
              {"notes", text(customer.notes)},
              {"defaultDiscountType", text(customer.defaultDiscountType)},
              {"defaultDiscountValue", customer.defaultDiscountValue},
              {"createdAt", date(customer.createdAt)},
              {"updatedAt", date(customer.updatedAt)}};
}

Json paymentMethodToJson(const PaymentMethod& method) {
  return Json{{"id", method.id},
              {"label", method.label},
              {"iconCode", method.iconCode},
              {"colorValue", method.colorValue},
              {"requiresEvidence", method.requiresEvidence},
              {"isBuiltIn", method.isBuiltIn},
              {"active", method.active},
              {"sortOrder", method.sortOrder},
              {"createdAt", date(method.createdAt)},
              {"updatedAt", date(method.updatedAt)}};
}

Json purchaseToJson(const Purchase& purchase) {
  return Json{{"id", purchase.id},
              {"supplierId", text(purchase.supplierId)},
              {"total", purchase.total},
              {"notes", text(purchase.notes)},
              {"userId", purchase.userId},
              {"workingTurnId", text(purchase.workingTurnId)},
              {"createdAt", date(purchase.createdAt)}};
}

Json purchaseItemToJson(const PurchaseItem& item) {
  return Json{{"id", item.id},
              {"purchaseId", item.purchaseId},
              {"ingredientId", text(item.ingredientId)},
              {"productId", text(item.productId)},
              {"quantity", item.quantity},
              {"unitaryPriceBuy", item.unitaryPriceBuy},
              {"total", item.total}};
}

Json supplierToJson(const Supplier& supplier) {
  return Json{{"id", supplier.id},
              {"name", supplier.name},
              {"contact", text(supplier.contact)},
              {"phone", text(supplier.phone)},
              {"email", text(supplier.email)},
              {"address", text(supplier.address)},
              {"notes", text(supplier.notes)},
              {"createdAt", date(supplier.createdAt)},
              {"updatedAt", date(supplier.updatedAt)}};
}

Json stockMovementToJson(const StockMovement& movement) {
  return Json{{"id", movement.id},
              {"entityType", name(movement.entityType)},
              {"entityId", movement.entityId},
              {"movementType", name(movement.movementType)},
              {"quantity", movement.quantity},
              {"reason", text(movement.reason)},
              {"userId", movement.userId},
              {"workingTurnId", text(movement.workingTurnId)},
              {"createdAt", date(movement.createdAt)}};
}

Json mermaToJson(const Merma& merma) {
  return Json{{"id", merma.id},
              {"entityType", name(merma.entityType)},
              {"entityId", merma.entityId},
              {"reason", name(merma.reason)},
              {"quantity", merma.quantity},
              {"description", text(merma.description)},
              {"userId", merma.userId},
              {"workingTurnId", text(merma.workingTurnId)},
              {"createdAt", date(merma.createdAt)}};
}

Json productToJson(const Product& product, bool includeImages) {
  Json json{{"id", product.id},
            {"name", product.name},
            {"code", text(product.code)},
            {"unitaryPriceBuy", product.unitaryPriceBuy},
            {"unitaryPriceSell", product.unitaryPriceSell},
            {"stock", product.stock},
            {"stockMin", product.stockMin},
            {"description", text(product.description)},
            {"active", product.active}};
  addImages(json, product.images, includeImages);
  json["areaId"] = text(product.areaId);
  json["taxId"] = text(product.taxId);
  json["categoryId"] = text(product.categoryId);
  json["createdAt"] = date(product.createdAt);
  json["updatedAt"] = date(product.updatedAt);
  return json;
}

Json ingredientToJson(const Ingredient& ingredient, bool includeImages) {
  Json json{{"id", ingredient.id},
            {"name", ingredient.name},
            {"code", text(ingredient.code)},
            {"unitaryPriceBuy", ingredient.unitaryPriceBuy},
            {"stock", ingredient.stock},
            {"stockMin", ingredient.stockMin},
            {"description", text(ingredient.description)},
            {"unit", name(ingredient.unit)}};
  addImages(json, ingredient.images, includeImages);
  json["createdAt"] = date(ingredient.createdAt);
  json["updatedAt"] = date(ingredient.updatedAt);
  return json;
}

Json productIngredientToJson(const ProductIngredient& line) {
  return Json{{"productId", line.productId}, {"ingredientId", line.ingredientId}, {"quantity", line.quantity}};
}

Json expenseCategoryToJson(const ExpenseCategory& category) { return categoryToJson(category); }
Json expenseCategoryToJson(const ProductCategory& category) { return categoryToJson(category); }

Json currencyToJson(const Currency& currency) {
  return Json{{"id", currency.id},
              {"code", currency.code},
              {"name", currency.name},
              {"exchangeRate", currency.exchangeRate},
              {"symbol", currency.symbol},
              {"isBase", currency.isBase}};
}

Json exchangeRateToJson(const ExchangeRate& rate) {
  return Json{
      {"id", rate.id}, {"currencyId", rate.currencyId}, {"rate", rate.rate}, {"createdAt", date(rate.createdAt)}};
}

Json taxToJson(const Tax& tax) {
  return Json{{"id", tax.id},
              {"name", tax.name},
              {"rate", tax.rate},
              {"isActive", tax.isActive},
              {"startDate", date(tax.startDate)},
              {"endDate", date(tax.endDate)},
              {"note", text(tax.note)},
              {"iconCode", integer(tax.iconCode)},
              {"colorValue", integer(tax.colorValue)},
              {"createdAt", date(tax.createdAt)},
              {"updatedAt", date(tax.updatedAt)}};
}

Json areaToJson(const Area& area) {
  return Json{{"id", area.id},
              {"name", area.name},
              {"description", text(area.description)},
              {"iconCode", integer(area.iconCode)},
              {"colorValue", integer(area.colorValue)},
              {"active", area.active},
              {"createdAt", date(area.createdAt)},
              {"updatedAt", date(area.updatedAt)}};
}

Json userToJson(const User& user, const std::vector<TarvexModules>& modules) {
  Json names = Json::array();
  for (const TarvexModules module : modules) names.push_back(name(module));
  return Json{{"id", user.id},
              {"name", user.name},
              {"role", name(user.role)},
              {"avatarPath", text(user.avatarPath)},
              {"modules", std::move(names)},
              {"createdAt", date(user.createdAt)},
              {"updatedAt", date(user.updatedAt)}};
}

Json backupUserToJson(const User& user, const std::vector<TarvexModules>& modules) {
  Json json = userToJson(user, modules);
  json["password"] = user.password;
  return json;
}

Json userAreaToJson(const UserArea& link) {
  return Json{{"id", link.id}, {"userId", link.userId}, {"areaId", link.areaId}};
}

Json auditLogToJson(const AuditLog& entry) {
  return Json{{"id", entry.id},
              {"action", name(entry.action)},
              {"entityType", entry.entityType},
              {"entityId", text(entry.entityId)},
              {"details", text(entry.details)},
              {"reason", text(entry.reason)},
              {"userId", text(entry.userId)},
              {"userName", text(entry.userName)},
              {"userRole", name(entry.userRole)},
              {"createdAt", date(entry.createdAt)}};
}

Json expenseToJson(const Expense& expense) {
  return Json{{"id", expense.id},
              {"category", expense.category},
              {"description", expense.description},
              {"amount", expense.amount},
              {"userId", expense.userId},
              {"createdAt", date(expense.createdAt)}};
}

Json fixedExpenseToJson(const FixedExpense& expense) {
  return Json{{"id", expense.id},
              {"category", expense.category},
              {"description", expense.description},
              {"amount", expense.amount},
              {"userId", expense.userId},
              {"frequency", name(expense.frequency)},
              {"frequencyInterval", expense.frequencyInterval},
              {"scheduleData", expense.scheduleData},
              {"lastGeneratedDate", date(expense.lastGeneratedDate)},
              {"endDate", date(expense.endDate)},
              {"active", expense.active},
              {"createdAt", date(expense.createdAt)}};
}

Json payrollConfigToJson(const EmployeePayrollConfigData& config) {
  return Json{{"id", config.id},
              {"userId", config.userId},
              {"payPeriod", name(config.payPeriod)},
              {"customDays", integer(config.customDays)},
              {"fixedAmount", real(config.fixedAmount)},
              {"commissionPercent", real(config.commissionPercent)},
              {"hourlyRate", real(config.hourlyRate)},
              {"active", config.active},
              {"createdAt", date(config.createdAt)},
              {"updatedAt", date(config.updatedAt)}};
}

Json payrollRunToJson(const PayrollRun& run) {
  return Json{{"id", run.id},
              {"userId", run.userId},
              {"periodStart", date(run.periodStart)},
              {"periodEnd", date(run.periodEnd)},
              {"status", name(run.status)},
              {"notes", text(run.notes)},
              {"generatedExpenseId", text(run.generatedExpenseId)},
              {"paidAt", date(run.paidAt)},
              {"createdAt", date(run.createdAt)}};
}

Json payrollItemToJson(const PayrollItem& item) {
  return Json{{"id", item.id},
              {"runId", item.runId},
              {"concept", name(item.concept_)},
              {"amount", item.amount},
              {"description", text(item.description)},
              {"suggested", item.suggested},
              {"createdAt", date(item.createdAt)}};
}

Json appSettingToJson(const std::string& key, const std::string& value) {
  return Json{{"key", key}, {"value", value}};
}

}  // namespace tarvex
