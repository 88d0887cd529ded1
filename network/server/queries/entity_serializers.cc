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

// An object built member after member in order. Json's own insertion looks
// for the key first, and its initializer list builds an array for each pair:
// here each member is appended as it is, in room for `count` taken once.
// Keys are unique.
class Fields {
 public:
  explicit Fields(std::size_t count) { members().reserve(count); }
  Fields& add(const char* key, Json value) {
    members().emplace_back(key, std::move(value));
    return *this;
  }
  Json done() { return std::move(json_); }

 private:
  Json::object_t& members() { return json_.get_ref<Json::object_t&>(); }
  Json json_ = Json::object();
};

template <class Category>
Json categoryToJson(const Category& category) {
  return Fields(5)
      .add("id", category.id)
      .add("name", category.name)
      .add("iconCode", integer(category.iconCode))
      .add("colorValue", integer(category.colorValue))
      .add("createdAt", date(category.createdAt))
      .done();
}


}  // namespace

Json saleToJson(const Sale& sale) {
  return Fields(20)
      .add("id", sale.id)
      .add("subtotal", sale.subtotal)
      .add("discount", sale.discount)
      .add("discountType", text(sale.discountType))
      .add("discountValue", sale.discountValue)
      .add("taxRate", sale.taxRate)
      .add("taxAmount", sale.taxAmount)
      .add("taxBreakdown", sale.taxBreakdown ? sale.taxBreakdown->toJson() : Json(nullptr))
      .add("total", sale.total)
      .add("paymentMethod", sale.paymentMethod)
      .add("amountPaid", sale.amountPaid)
      .add("change", sale.change)
      .add("evidence", text(sale.evidence))
      .add("createdAt", date(sale.createdAt))
      .add("workingTurnId", sale.workingTurnId)
      .add("currencyId", text(sale.currencyId))
      .add("exchangeRate", sale.exchangeRate)
      .add("customerId", text(sale.customerId))
      .add("servedByUserId", text(sale.servedByUserId))
      .add("returnedTotal", sale.returnedTotal)
      .done();
}

Json saleItemToJson(const SaleItem& item) {
  return Fields(10)
      .add("id", item.id)
      .add("saleId", item.saleId)
      .add("productId", text(item.productId))
      .add("quantity", item.quantity)
      .add("price", item.price)
      .add("total", item.total)
      .add("discountType", text(item.discountType))
      .add("discountValue", item.discountValue)
      .add("discountAmount", item.discountAmount)
      .add("returnedQuantity", item.returnedQuantity)
      .done();
}

Json saleReturnToJson(const SaleReturn& saleReturn) {
  return Fields(7)
      .add("id", saleReturn.id)
      .add("saleId", saleReturn.saleId)
      .add("reason", name(saleReturn.reason))
      .add("notes", text(saleReturn.notes))
      .add("userId", saleReturn.userId)
      .add("total", saleReturn.total)
      .add("createdAt", date(saleReturn.createdAt))
      .done();
}

Json saleReturnItemToJson(const SaleReturnItem& item) {
  return Fields(4)
      .add("id", item.id)
      .add("returnId", item.returnId)
      .add("saleItemId", item.saleItemId)
      .add("quantity", item.quantity)
      .done();
}

Json preSaleToJson(const PreSale& preSale) {
  return Fields(6)
      .add("id", preSale.id)
      .add("cartInstanceId", text(preSale.cartInstanceId))
      .add("saleId", text(preSale.saleId))
      .add("status", name(preSale.status))
      .add("createdAt", date(preSale.createdAt))
      .add("updatedAt", date(preSale.updatedAt))
      .done();
}

Json cartInstanceToJson(const CartInstance& cart) {
  return Fields(8)
      .add("id", cart.id)
      .add("userId", cart.userId)
      .add("name", cart.name)
      .add("isActive", cart.isActive)
      .add("discountType", text(cart.discountType))
      .add("discountValue", cart.discountValue)
      .add("selectedCustomerId", text(cart.selectedCustomerId))
      .add("selectedCustomerName", text(cart.selectedCustomerName))
      .done();
}

Json cartItemToJson(const CartItem& item) {
  return Fields(9)
      .add("id", item.id)
      .add("cartInstanceId", item.cartInstanceId)
      .add("productId", item.productId)
      .add("quantity", item.quantity)
      .add("discountType", text(item.discountType))
      .add("discountValue", item.discountValue)
      .add("sendStrategy", name(item.sendStrategy))
      .add("dependsOnProductId", text(item.dependsOnProductId))
      .add("notes", text(item.notes))
      .done();
}

Json comandaToJson(const Comanda& comanda) {
  return Fields(12)
      .add("id", comanda.id)
      .add("areaId", comanda.areaId)
      .add("preSaleId", comanda.preSaleId)
      .add("saleId", text(comanda.saleId))
      .add("workingTurnId", comanda.workingTurnId)
      .add("status", name(comanda.status))
      .add("dependsOnProductId", text(comanda.dependsOnProductId))
      .add("cancellationReason", text(comanda.cancellationReason))
      .add("turnNumber", integer(comanda.turnNumber))
      .add("priority", comanda.priority)
      .add("createdAt", date(comanda.createdAt))
      .add("updatedAt", date(comanda.updatedAt))
      .done();
}

Json comandaItemToJson(const ComandaItem& item) {
  return Fields(6)
      .add("id", item.id)
      .add("comandaId", item.comandaId)
      .add("productId", item.productId)
      .add("quantity", item.quantity)
      .add("notes", text(item.notes))
      .add("cartItemId", text(item.cartItemId))
      .done();
}

Json workingTurnToJson(const WorkingTurn& turn) {
  return Fields(11)
      .add("id", turn.id)
      .add("openedByUserId", turn.openedByUserId)
      .add("closedByUserId", text(turn.closedByUserId))
      .add("startTime", date(turn.startTime))
      .add("endTime", date(turn.endTime))
      .add("initialCash", turn.initialCash)
      .add("initialTax", turn.initialTax)
      .add("accumulatedSales", turn.accumulatedSales)
      .add("taxAmount", turn.taxAmount)
      .add("declaredCash", real(turn.declaredCash))
      .add("notes", text(turn.notes))
      .done();
}

Json inventorySnapshotToJson(const WorkingTurnInventorySnapshot& snapshot) {
  return Fields(5)
      .add("id", snapshot.id)
      .add("workingTurnId", snapshot.workingTurnId)
      .add("snapshotType", name(snapshot.snapshotType))
      .add("snapshotData", text(snapshot.snapshotData))
      .add("createdAt", date(snapshot.createdAt))
      .done();
}

Json customerToJson(const Customer& customer) {
  return Fields(10)
      .add("id", customer.id)
      .add("name", customer.name)
      .add("phone", text(customer.phone))
      .add("email", text(customer.email))
      .add("address", text(customer.address))
      .add("notes", text(customer.notes))
      .add("defaultDiscountType", text(customer.defaultDiscountType))
      .add("defaultDiscountValue", customer.defaultDiscountValue)
      .add("createdAt", date(customer.createdAt))
      .add("updatedAt", date(customer.updatedAt))
      .done();
}

Json paymentMethodToJson(const PaymentMethod& method) {
  return Fields(10)
      .add("id", method.id)
      .add("label", method.label)
      .add("iconCode", method.iconCode)
      .add("colorValue", method.colorValue)
      .add("requiresEvidence", method.requiresEvidence)
      .add("isBuiltIn", method.isBuiltIn)
      .add("active", method.active)
      .add("sortOrder", method.sortOrder)
      .add("createdAt", date(method.createdAt))
      .add("updatedAt", date(method.updatedAt))
      .done();
}

Json purchaseToJson(const Purchase& purchase) {
  return Fields(7)
      .add("id", purchase.id)
      .add("supplierId", text(purchase.supplierId))
      .add("total", purchase.total)
      .add("notes", text(purchase.notes))
      .add("userId", purchase.userId)
      .add("workingTurnId", text(purchase.workingTurnId))
      .add("createdAt", date(purchase.createdAt))
      .done();
}

Json purchaseItemToJson(const PurchaseItem& item) {
  return Fields(7)
      .add("id", item.id)
      .add("purchaseId", item.purchaseId)
      .add("ingredientId", text(item.ingredientId))
      .add("productId", text(item.productId))
      .add("quantity", item.quantity)
      .add("unitaryPriceBuy", item.unitaryPriceBuy)
      .add("total", item.total)
      .done();
}

Json supplierToJson(const Supplier& supplier) {
  return Fields(9)
      .add("id", supplier.id)
      .add("name", supplier.name)
      .add("contact", text(supplier.contact))
      .add("phone", text(supplier.phone))
      .add("email", text(supplier.email))
      .add("address", text(supplier.address))
      .add("notes", text(supplier.notes))
      .add("createdAt", date(supplier.createdAt))
      .add("updatedAt", date(supplier.updatedAt))
      .done();
}

Json stockMovementToJson(const StockMovement& movement) {
  return Fields(9)
      .add("id", movement.id)
      .add("entityType", name(movement.entityType))
      .add("entityId", movement.entityId)
      .add("movementType", name(movement.movementType))
      .add("quantity", movement.quantity)
      .add("reason", text(movement.reason))
      .add("userId", movement.userId)
      .add("workingTurnId", text(movement.workingTurnId))
      .add("createdAt", date(movement.createdAt))
      .done();
}

Json mermaToJson(const Merma& merma) {
  return Fields(9)
      .add("id", merma.id)
      .add("entityType", name(merma.entityType))
      .add("entityId", merma.entityId)
      .add("reason", name(merma.reason))
      .add("quantity", merma.quantity)
      .add("description", text(merma.description))
      .add("userId", merma.userId)
      .add("workingTurnId", text(merma.workingTurnId))
      .add("createdAt", date(merma.createdAt))
      .done();
}

Json productToJson(const Product& product, bool includeImages) {
  // With the image members and the five after them.
  Json json = Fields(16)
      .add("id", product.id)
      .add("name", product.name)
      .add("code", text(product.code))
      .add("unitaryPriceBuy", product.unitaryPriceBuy)
      .add("unitaryPriceSell", product.unitaryPriceSell)
      .add("stock", product.stock)
      .add("stockMin", product.stockMin)
      .add("description", text(product.description))
      .add("active", product.active)
      .done();
  addImages(json, product.images, includeImages);
  json["areaId"] = text(product.areaId);
  json["taxId"] = text(product.taxId);
  json["categoryId"] = text(product.categoryId);
  json["createdAt"] = date(product.createdAt);
  json["updatedAt"] = date(product.updatedAt);
  return json;
}

Json ingredientToJson(const Ingredient& ingredient, bool includeImages) {
  // With the image members and the two dates after them.
  Json json = Fields(12)
      .add("id", ingredient.id)
      .add("name", ingredient.name)
      .add("code", text(ingredient.code))
      .add("unitaryPriceBuy", ingredient.unitaryPriceBuy)
      .add("stock", ingredient.stock)
      .add("stockMin", ingredient.stockMin)
      .add("description", text(ingredient.description))
      .add("unit", name(ingredient.unit))
      .done();
  addImages(json, ingredient.images, includeImages);
  json["createdAt"] = date(ingredient.createdAt);
  json["updatedAt"] = date(ingredient.updatedAt);
  return json;
}

Json productIngredientToJson(const ProductIngredient& line) {
  return Fields(3)
      .add("productId", line.productId)
      .add("ingredientId", line.ingredientId)
      .add("quantity", line.quantity)
      .done();
}

Json expenseCategoryToJson(const ExpenseCategory& category) { return categoryToJson(category); }
Json expenseCategoryToJson(const ProductCategory& category) { return categoryToJson(category); }

Json currencyToJson(const Currency& currency) {
  return Fields(6)
      .add("id", currency.id)
      .add("code", currency.code)
      .add("name", currency.name)
      .add("exchangeRate", currency.exchangeRate)
      .add("symbol", currency.symbol)
      .add("isBase", currency.isBase)
      .done();
}

Json exchangeRateToJson(const ExchangeRate& rate) {
  return Fields(4)
      .add("id", rate.id)
      .add("currencyId", rate.currencyId)
      .add("rate", rate.rate)
      .add("createdAt", date(rate.createdAt))
      .done();
}

Json taxToJson(const Tax& tax) {
  return Fields(11)
      .add("id", tax.id)
      .add("name", tax.name)
      .add("rate", tax.rate)
      .add("isActive", tax.isActive)
      .add("startDate", date(tax.startDate))
      .add("endDate", date(tax.endDate))
      .add("note", text(tax.note))
      .add("iconCode", integer(tax.iconCode))
      .add("colorValue", integer(tax.colorValue))
      .add("createdAt", date(tax.createdAt))
      .add("updatedAt", date(tax.updatedAt))
      .done();
}

Json areaToJson(const Area& area) {
  return Fields(8)
      .add("id", area.id)
      .add("name", area.name)
      .add("description", text(area.description))
      .add("iconCode", integer(area.iconCode))
      .add("colorValue", integer(area.colorValue))
      .add("active", area.active)
      .add("createdAt", date(area.createdAt))
      .add("updatedAt", date(area.updatedAt))
      .done();
}

Json userToJson(const User& user, const std::vector<TarvexModules>& modules) {
  Json names = Json::array();
  for (const TarvexModules module : modules) names.push_back(name(module));
  return Fields(7)
      .add("id", user.id)
      .add("name", user.name)
      .add("role", name(user.role))
      .add("avatarPath", text(user.avatarPath))
      .add("modules", std::move(names))
      .add("createdAt", date(user.createdAt))
      .add("updatedAt", date(user.updatedAt))
      .done();
}

Json backupUserToJson(const User& user, const std::vector<TarvexModules>& modules) {
  Json json = userToJson(user, modules);
  json["password"] = user.password;
  return json;
}

Json userAreaToJson(const UserArea& link) {
  return Fields(3)
      .add("id", link.id)
      .add("userId", link.userId)
      .add("areaId", link.areaId)
      .done();
}

Json auditLogToJson(const AuditLog& entry) {
  return Fields(10)
      .add("id", entry.id)
      .add("action", name(entry.action))
      .add("entityType", entry.entityType)
      .add("entityId", text(entry.entityId))
      .add("details", text(entry.details))
      .add("reason", text(entry.reason))
      .add("userId", text(entry.userId))
      .add("userName", text(entry.userName))
      .add("userRole", name(entry.userRole))
      .add("createdAt", date(entry.createdAt))
      .done();
}

Json expenseToJson(const Expense& expense) {
  return Fields(6)
      .add("id", expense.id)
      .add("category", expense.category)
      .add("description", expense.description)
      .add("amount", expense.amount)
      .add("userId", expense.userId)
      .add("createdAt", date(expense.createdAt))
      .done();
}

Json fixedExpenseToJson(const FixedExpense& expense) {
  return Fields(12)
      .add("id", expense.id)
      .add("category", expense.category)
      .add("description", expense.description)
      .add("amount", expense.amount)
      .add("userId", expense.userId)
      .add("frequency", name(expense.frequency))
      .add("frequencyInterval", expense.frequencyInterval)
      .add("scheduleData", expense.scheduleData)
      .add("lastGeneratedDate", date(expense.lastGeneratedDate))
      .add("endDate", date(expense.endDate))
      .add("active", expense.active)
      .add("createdAt", date(expense.createdAt))
      .done();
}

Json payrollConfigToJson(const EmployeePayrollConfigData& config) {
  return Fields(10)
      .add("id", config.id)
      .add("userId", config.userId)
      .add("payPeriod", name(config.payPeriod))
      .add("customDays", integer(config.customDays))
      .add("fixedAmount", real(config.fixedAmount))
      .add("commissionPercent", real(config.commissionPercent))
      .add("hourlyRate", real(config.hourlyRate))
      .add("active", config.active)
      .add("createdAt", date(config.createdAt))
      .add("updatedAt", date(config.updatedAt))
      .done();
}

Json payrollRunToJson(const PayrollRun& run) {
  return Fields(9)
      .add("id", run.id)
      .add("userId", run.userId)
      .add("periodStart", date(run.periodStart))
      .add("periodEnd", date(run.periodEnd))
      .add("status", name(run.status))
      .add("notes", text(run.notes))
      .add("generatedExpenseId", text(run.generatedExpenseId))
      .add("paidAt", date(run.paidAt))
      .add("createdAt", date(run.createdAt))
      .done();
}

Json payrollItemToJson(const PayrollItem& item) {
  return Fields(7)
      .add("id", item.id)
      .add("runId", item.runId)
      .add("concept", name(item.concept_))
      .add("amount", item.amount)
      .add("description", text(item.description))
      .add("suggested", item.suggested)
      .add("createdAt", date(item.createdAt))
      .done();
}

Json appSettingToJson(const std::string& key, const std::string& value) {
  return Fields(2)
      .add("key", key)
      .add("value", value)
      .done();
}

}  // namespace tarvex
