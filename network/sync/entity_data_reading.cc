// SPDX-License-Identifier: MIT
#include "network/sync/entity_data_reading.h"

#include <stdexcept>
#include <string_view>
#include <utility>

#include "data/enums/audit_action.h"
#include "data/enums/fixed_expense_frequency.h"
#include "data/enums/movement_type.h"
#include "data/enums/pay_period.h"
#include "data/enums/payroll_concept.h"
#include "data/enums/payroll_status.h"
#include "data/enums/return_reason.h"
#include "data/enums/stock_entity_type.h"
#include "data/enums/unit_type.h"
#include "data/enums/user_role.h"
#include "data/models/fixed_expense_schedule.h"
#include "data/types/sale_tax_breakdown.h"
#include "network/sync/command_data.h"
#include "network/sync/row_reading.h"

namespace tarvex::entity_data {
namespace {

using namespace command_data;
using namespace row_reading;

// The payment method's colour when none is sent: an opaque grey (0xFF9E9E9E).
constexpr std::int64_t kDefaultPaymentColor = 4288585374;
constexpr std::int64_t kDefaultPaymentIcon = 58825;

// The column as `read` gives it from the server's data; absent in a command's.
template <class Read>
auto whenFromServer(DataOrigin origin, Read read) -> ColumnValue<decltype(read())> {
  if (origin != DataOrigin::server) return ColumnValue<decltype(read())>::absent();
  return read();
}

// "createdAt" given by the server; never taken from a command.
ColumnValue<DateTime> creationFromServer(const Json& data, const EntityReading& reading) {
  if (!reading.fromServer()) return ColumnValue<DateTime>::absent();
  return createdAtGiven(data, reading.now);
}

// The update time, written with every row the server states.
ColumnValue<std::optional<DateTime>> updateFromServer(const EntityReading& reading) {
  if (!reading.fromServer()) return ColumnValue<std::optional<DateTime>>::absent();
  return std::optional<DateTime>(reading.now);
}

// A date column: a command's must read when given, the server's reads as now
// when it does not; missing or null, it is now either way.
DateTime dateOf(const Json& data, std::string_view key, const EntityReading& reading) {
  if (reading.fromServer()) return syncDateOr(data, key, reading.now);
  return optionalStrictDate(data, key).value_or(reading.now);
}

// "taxBreakdown" when the key is there: null clears it, an object replaces it.
ColumnValue<std::optional<SaleTaxBreakdown>> taxBreakdownWhenPresent(const Json& data) {
  if (!hasKey(data, "taxBreakdown")) return ColumnValue<std::optional<SaleTaxBreakdown>>::absent();
  const Json& value = data.at("taxBreakdown");
  if (value.is_null()) return std::optional<SaleTaxBreakdown>();
  if (!value.is_object()) {
    throw std::invalid_argument(std::string("\"taxBreakdown\" must be an object, not ") + value.type_name());
  }
  return std::optional<SaleTaxBreakdown>(SaleTaxBreakdown::fromJson(value));
}

// Product and expense categories share one mapping.
template <class Companion>
Companion categoryValues(const Json& data, std::string id, const DateTime& now) {
  return Companion{.id = std::move(id),
                   .name = requiredText(data, "name"),
                   .iconCode = optionalInteger(data, "iconCode"),
                   .colorValue = optionalInteger(data, "colorValue"),
                   .createdAt = optionalStrictDate(data, "createdAt").value_or(now)};
}

double moneyOrZero(const Json& data, std::string_view key) { return numberOr(data, key, 0); }

// A date that is there: null or a value that gives no date fails.
DateTime presentDate(const Json& data, std::string_view key) {
  if (!holdsValue(data, key)) throw std::invalid_argument("\"" + std::string(key) + "\" must be a date, not null");
  return strictDate(data, key);
}

// The opening user: "openedByUserId", or "userId" when the former is null or missing.
ColumnValue<std::string> openingUser(const Json& data) {
  if (!hasKey(data, "openedByUserId") && !hasKey(data, "userId")) return ColumnValue<std::string>::absent();
  if (holdsValue(data, "openedByUserId")) return requiredText(data, "openedByUserId");
  return requiredText(data, "userId");
}

}  // namespace

CustomersCompanion customerValues(const Json& data, std::string id, const EntityReading& reading) {
  return CustomersCompanion{.id = std::move(id),
                            .name = requiredText(data, "name"),
                            .phone = optionalText(data, "phone"),
                            .email = optionalText(data, "email"),
                            .address = optionalText(data, "address"),
                            .notes = optionalText(data, "notes"),
                            .defaultDiscountType = optionalText(data, "defaultDiscountType"),
                            .defaultDiscountValue = numberOr(data, "defaultDiscountValue", 0),
                            .createdAt = creationFromServer(data, reading),
                            .updatedAt = std::optional<DateTime>(reading.now)};
}

SuppliersCompanion supplierValues(const Json& data, std::string id, const EntityReading& reading) {
  return SuppliersCompanion{.id = std::move(id),
                            .name = requiredText(data, "name"),
                            .contact = optionalText(data, "contact"),
                            .phone = optionalText(data, "phone"),
                            .email = optionalText(data, "email"),
                            .address = optionalText(data, "address"),
                            .notes = optionalText(data, "notes"),
                            .createdAt = creationFromServer(data, reading),
                            .updatedAt = std::optional<DateTime>(reading.now)};
}

PurchasesCompanion purchaseValues(const Json& data, std::string id, const EntityReading& reading) {
  return PurchasesCompanion{.id = std::move(id),
                            .supplierId = optionalText(data, "supplierId"),
                            .total = numberOr(data, "total", 0),
                            .notes = optionalText(data, "notes"),
                            .userId = requiredText(data, "userId"),
                            .workingTurnId = optionalText(data, "workingTurnId"),
                            .createdAt = dateOf(data, "createdAt", reading)};
}

PurchaseItemsCompanion purchaseItemValues(const Json& data, std::string id) {
  return PurchaseItemsCompanion{.id = std::move(id),
                                .purchaseId = requiredText(data, "purchaseId"),
                                .ingredientId = optionalText(data, "ingredientId"),
                                .productId = optionalText(data, "productId"),
                                .quantity = numberOr(data, "quantity", 0),
                                .unitaryPriceBuy = numberOr(data, "unitaryPriceBuy", 0),
                                .total = numberOr(data, "total", 0)};
}

SalesCompanion saleValues(const Json& data, std::string id, const EntityReading& reading) {
  const DataOrigin origin = reading.origin;
  return SalesCompanion{
      .id = std::move(id),
      .subtotal = numberOr(data, "subtotal", 0),
      .discount = numberOr(data, "discount", 0),
      .discountType = whenFromServer(origin, [&] { return optionalText(data, "discountType"); }),
      .discountValue = whenFromServer(origin, [&] { return numberOr(data, "discountValue", 0); }),
      .taxRate = numberOr(data, "taxRate", 0),
      .taxAmount = numberOr(data, "taxAmount", 0),
      .total = numberOr(data, "total", 0),
      .paymentMethod = textOr(data, "paymentMethod", ""),
      .amountPaid = numberOr(data, "amountPaid", 0),
      .change = numberOr(data, "change", 0),
      .evidence = optionalText(data, "evidence"),
      .createdAt = creationFromServer(data, reading),
      .workingTurnId = requiredText(data, "workingTurnId"),
      .currencyId = optionalText(data, "currencyId"),
      .exchangeRate = numberOr(data, "exchangeRate", 1),
      .customerId = optionalText(data, "customerId"),
      .servedByUserId = optionalText(data, "servedByUserId"),
      .returnedTotal = givenWhen(numberWhenPresent(data, "returnedTotal")),
      .taxBreakdown = taxBreakdownWhenPresent(data)};
}

SaleItemsCompanion saleItemValues(const Json& data, std::string id, DataOrigin origin) {
  return SaleItemsCompanion{
      .id = std::move(id),
      .saleId = requiredText(data, "saleId"),
      .productId = origin == DataOrigin::command ? std::optional<std::string>(requiredText(data, "productId"))
                                                 : optionalText(data, "productId"),
      .quantity = wholeNumberOr(data, "quantity", 0),
      .price = numberOr(data, "price", 0),
      .total = numberOr(data, "total", 0),
      .discountType = whenFromServer(origin, [&] { return optionalText(data, "discountType"); }),
      .discountValue = whenFromServer(origin, [&] { return numberOr(data, "discountValue", 0); }),
      .discountAmount = whenFromServer(origin, [&] { return numberOr(data, "discountAmount", 0); }),
      .returnedQuantity = givenWhen(wholeNumberWhenPresent(data, "returnedQuantity"))};
}

SaleReturnsCompanion saleReturnValues(const Json& data, std::string id, const EntityReading& reading) {
  return SaleReturnsCompanion{
      .id = std::move(id),
      .saleId = requiredText(data, "saleId"),
      .reason = reading.fromServer() ? enumParsedOr(data, "reason", ReturnReason::other, returnReasonFromDbValue)
                                     : enumNameOr(data, "reason", ReturnReason::other),
      .notes = optionalText(data, "notes"),
      .userId = requiredText(data, "userId"),
      .createdAt = dateOf(data, "createdAt", reading),
      .total = numberOr(data, "total", 0)};
}

SaleReturnItemsCompanion saleReturnItemValues(const Json& data, std::string id) {
  return SaleReturnItemsCompanion{.id = std::move(id),
                                  .returnId = requiredText(data, "returnId"),
                                  .saleItemId = requiredText(data, "saleItemId"),
                                  .quantity = wholeNumberOr(data, "quantity", 0)};
}

StockMovementsCompanion stockMovementValues(const Json& data, std::string id, const EntityReading& reading) {
  const bool fromServer = reading.fromServer();
  return StockMovementsCompanion{
      .id = std::move(id),
      .entityType = fromServer
                        ? enumParsedOr(data, "entityType", StockEntityType::product, stockEntityTypeFromDbValue)
                        : enumNameOr(data, "entityType", StockEntityType::product),
      .entityId = requiredText(data, "entityId"),
      .movementType = fromServer
                          ? enumParsedOr(data, "movementType", MovementType::adjustment, movementTypeFromDbValue)
                          : enumNameOr(data, "movementType", MovementType::adjustment),
      .quantity = numberOr(data, "quantity", 0),
      .reason = optionalText(data, "reason"),
      .userId = requiredText(data, "userId"),
      .workingTurnId = optionalText(data, "workingTurnId"),
      .createdAt = dateOf(data, "createdAt", reading)};
}

ProductsCompanion productValues(const Json& data, std::string id, const EntityReading& reading) {
  const DataOrigin origin = reading.origin;
  return ProductsCompanion{
      .id = std::move(id),
      .name = requiredText(data, "name"),
      .code = optionalText(data, "code"),
      .unitaryPriceBuy = numberOr(data, "unitaryPriceBuy", 0),
      .unitaryPriceSell = numberOr(data, "unitaryPriceSell", 0),
      .stock = whenFromServer(origin, [&] { return numberOr(data, "stock", 0); }),
      .stockMin = wholeNumberOr(data, "stockMin", 0),
      .description = optionalText(data, "description"),
      .images = reading.fromServer() ? imagesFromUpsert(data) : ColumnValue<std::optional<ImageList>>::absent(),
      .areaId = optionalText(data, "areaId"),
      .taxId = optionalText(data, "taxId"),
      .categoryId = optionalText(data, "categoryId"),
      .active = flagOr(data, "active", true),
      .createdAt = creationFromServer(data, reading),
      .updatedAt = updateFromServer(reading)};
}

IngredientsCompanion ingredientValues(const Json& data, std::string id, const EntityReading& reading) {
  const DataOrigin origin = reading.origin;
  return IngredientsCompanion{
      .id = std::move(id),
      .name = requiredText(data, "name"),
      .code = optionalText(data, "code"),
      .unitaryPriceBuy = numberOr(data, "unitaryPriceBuy", 0),
      .stock = whenFromServer(origin, [&] { return numberOr(data, "stock", 0); }),
      .stockMin = numberOr(data, "stockMin", 0),
      .description = optionalText(data, "description"),
      .images = reading.fromServer() ? imagesFromUpsert(data) : ColumnValue<std::optional<ImageList>>::absent(),
      .unit = reading.fromServer() ? enumByNameOr(data, "unit", UnitType::piece) : memberOr(data, "unit", UnitType::piece),
      .createdAt = creationFromServer(data, reading),
      .updatedAt = updateFromServer(reading)};
}

ProductCategoriesCompanion productCategoryValues(const Json& data, std::string id, const DateTime& now) {
  return categoryValues<ProductCategoriesCompanion>(data, std::move(id), now);
}

ExpenseCategoriesCompanion expenseCategoryValues(const Json& data, std::string id, const DateTime& now) {
  return categoryValues<ExpenseCategoriesCompanion>(data, std::move(id), now);
}

TaxesCompanion taxValues(const Json& data, std::string id, const EntityReading& reading) {
  return TaxesCompanion{.id = std::move(id),
                        .name = textOr(data, "name", ""),
                        .rate = numberOr(data, "rate", 0),
                        .isActive = flagOr(data, "isActive", true),
                        .startDate = optionalStrictDate(data, "startDate"),
                        .endDate = optionalStrictDate(data, "endDate"),
                        .note = optionalText(data, "note"),
                        .iconCode = optionalInteger(data, "iconCode"),
                        .colorValue = optionalInteger(data, "colorValue"),
                        .createdAt = creationFromServer(data, reading),
                        .updatedAt = std::optional<DateTime>(reading.now)};
}

AreasCompanion areaValues(const Json& data, std::string id, const DateTime& now) {
  return AreasCompanion{.id = std::move(id),
                        .name = requiredText(data, "name"),
                        .description = optionalText(data, "description"),
                        .iconCode = optionalInteger(data, "iconCode"),
                        .colorValue = optionalInteger(data, "colorValue"),
                        .active = flagOr(data, "active", true),
                        .createdAt = optionalStrictDate(data, "createdAt").value_or(now),
                        .updatedAt = std::optional<DateTime>(now)};
}

CurrenciesCompanion currencyValues(const Json& data, std::string id) {
  return CurrenciesCompanion{.id = std::move(id),
                             .code = requiredText(data, "code"),
                             .name = requiredText(data, "name"),
                             .exchangeRate = numberOr(data, "exchangeRate", 1),
                             .symbol = textOr(data, "symbol", "$"),
                             .isBase = flagOr(data, "isBase", false)};
}

ExchangeRatesCompanion exchangeRateValues(const Json& data, std::string id, const DateTime& now) {
  return ExchangeRatesCompanion{.id = std::move(id),
                                .currencyId = requiredText(data, "currencyId"),
                                .rate = numberOr(data, "rate", 1),
                                .createdAt = syncDateOr(data, "createdAt", now)};
}

PaymentMethodsCompanion paymentMethodValues(const Json& data, std::string id, const EntityReading& reading) {
  return PaymentMethodsCompanion{.id = std::move(id),
                                 .label = textOr(data, "label", ""),
                                 .iconCode = integerOr(data, "iconCode", kDefaultPaymentIcon),
                                 .colorValue = integerOr(data, "colorValue", kDefaultPaymentColor),
                                 .requiresEvidence = flagOr(data, "requiresEvidence", false),
                                 .isBuiltIn = flagOr(data, "isBuiltIn", false),
                                 .active = flagOr(data, "active", true),
                                 .sortOrder = integerOr(data, "sortOrder", 0),
                                 .createdAt = dateOf(data, "createdAt", reading),
                                 .updatedAt = optionalStrictDate(data, "updatedAt")};
}

ExpensesCompanion expenseValues(const Json& data, std::string id, const EntityReading& reading) {
  return ExpensesCompanion{.id = std::move(id),
                           .category = textOr(data, "category", "Otro"),
                           .description = requiredText(data, "description"),
                           .amount = numberOr(data, "amount", 0),
                           .userId = requiredText(data, "userId"),
                           .createdAt = dateOf(data, "createdAt", reading)};
}

FixedExpensesCompanion fixedExpenseValues(const Json& data, std::string id, const EntityReading& reading) {
  const FixedExpenseFrequency frequency = fixedExpenseFrequencyFromDbValue(textOr(data, "frequency", "monthly"));
  // A schedule text is kept exactly as received; without one the frequency's default.
  const std::optional<std::string> schedule = optionalText(data, "scheduleData");
  return FixedExpensesCompanion{.id = std::move(id),
                                .category = textOr(data, "category", "Otro"),
                                .description = requiredText(data, "description"),
                                .amount = numberOr(data, "amount", 0),
                                .userId = requiredText(data, "userId"),
                                .frequency = frequency,
                                .frequencyInterval = wholeNumberOr(data, "frequencyInterval", 1),
                                .scheduleData = schedule ? *schedule : defaultScheduleText(frequency),
                                .lastGeneratedDate = optionalStrictDate(data, "lastGeneratedDate"),
                                .endDate = optionalStrictDate(data, "endDate"),
                                .active = flagOr(data, "active", true),
                                .createdAt = dateOf(data, "createdAt", reading)};
}

// updated_at is left out: a new run has none, a stored one keeps its own.
PayrollRunsCompanion payrollRunValues(const Json& data, std::string id) {
  return PayrollRunsCompanion{.id = std::move(id),
                              .userId = requiredText(data, "userId"),
                              .periodStart = lenientDate(data, "periodStart"),
                              .periodEnd = lenientDate(data, "periodEnd"),
                              .status = payrollStatusFromDbValue(textOr(data, "status", "draft")),
                              .notes = optionalText(data, "notes"),
                              .generatedExpenseId = optionalText(data, "generatedExpenseId"),
                              .paidAt = optionalLenientDate(data, "paidAt"),
                              .createdAt = lenientDate(data, "createdAt")};
}

PayrollItemsCompanion payrollItemValues(const Json& data, std::string id) {
  return PayrollItemsCompanion{.id = std::move(id),
                               .runId = requiredText(data, "runId"),
                               .concept_ = payrollConceptFromDbValue(textOr(data, "concept", "manual")),
                               .amount = numberOr(data, "amount", 0),
                               .description = optionalText(data, "description"),
                               .suggested = flagOr(data, "suggested", false),
                               .createdAt = lenientDate(data, "createdAt")};
}

EmployeePayrollConfigCompanion payrollConfigValues(const Json& data, std::string id) {
  return EmployeePayrollConfigCompanion{.id = std::move(id),
                                        .userId = requiredText(data, "userId"),
                                        .payPeriod = payPeriodFromDbValue(textOr(data, "payPeriod", "monthly")),
                                        .customDays = optionalWholeNumber(data, "customDays"),
                                        .fixedAmount = optionalNumber(data, "fixedAmount"),
                                        .commissionPercent = optionalNumber(data, "commissionPercent"),
                                        .hourlyRate = optionalNumber(data, "hourlyRate"),
                                        .active = flagOr(data, "active", true),
                                        .createdAt = lenientDate(data, "createdAt"),
                                        .updatedAt = optionalLenientDate(data, "updatedAt")};
}

UserAreasCompanion userAreaValues(const Json& data, std::string id) {
  return UserAreasCompanion{
      .id = std::move(id), .userId = requiredText(data, "userId"), .areaId = requiredText(data, "areaId")};
}

WorkingTurnsCompanion workingTurnValues(const Json& data, std::string id, DataOrigin origin) {
  const bool fromServer = origin == DataOrigin::server;
  return WorkingTurnsCompanion{
      .id = std::move(id),
      .openedByUserId = openingUser(data),
      .closedByUserId = whenPresent(data, "closedByUserId", optionalText),
      .startTime = whenPresent(data, "startTime", fromServer ? requiredDate : presentDate),
      .endTime = whenPresent(data, "endTime", optionalStrictDate),
      .initialCash = whenPresent(data, "initialCash", moneyOrZero),
      .initialTax = fromServer ? whenPresent(data, "initialTax", moneyOrZero) : ColumnValue<double>::absent(),
      .accumulatedSales = whenPresent(data, "accumulatedSales", moneyOrZero),
      .taxAmount = fromServer ? whenPresent(data, "taxAmount", moneyOrZero) : ColumnValue<double>::absent(),
      .declaredCash = whenPresent(data, "declaredCash", optionalNumber),
      .notes = whenPresent(data, "notes", optionalText)};
}

AuditLogsCompanion auditLogValues(const Json& data, std::string id, const EntityReading& reading) {
  const bool fromServer = reading.fromServer();
  // The server's role is read first, and a text that names no role is a cashier's.
  std::optional<UserRole> serverRole;
  if (fromServer && holdsValue(data, "userRole")) serverRole = enumByNameOr(data, "userRole", UserRole::cashier);
  return AuditLogsCompanion{
      .id = std::move(id),
      .action = fromServer ? enumParsedOr(data, "action", AuditAction::create, auditActionFromDbValue)
                           : memberOr(data, "action", AuditAction::create),
      .entityType = textOr(data, "entityType", ""),
      .entityId = optionalText(data, "entityId"),
      .details = optionalText(data, "details"),
      .reason = whenFromServer(reading.origin, [&] { return optionalText(data, "reason"); }),
      .userId = optionalText(data, "userId"),
      .userName = optionalText(data, "userName"),
      .userRole = fromServer ? serverRole : optionalMember<UserRole>(data, "userRole"),
      .createdAt = syncDateOr(data, "createdAt", reading.now)};
}

std::optional<CartLineChange> cartLineChangeOf(const Json& data) {
  std::optional<std::string> cartInstanceId = optionalText(data, "cartInstanceId");
  std::optional<std::string> productId = optionalText(data, "productId");
  const std::int64_t quantity = wholeNumberOr(data, "quantity", 0);
  if (!cartInstanceId || !productId) return std::nullopt;
  return CartLineChange{
      .cartInstanceId = std::move(*cartInstanceId), .productId = std::move(*productId), .quantity = quantity};
}

}  // namespace tarvex::entity_data
