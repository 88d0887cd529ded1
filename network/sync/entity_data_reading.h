// SPDX-License-Identifier: MIT
#pragma once
// One reader per entity type: the table companion that the entity JSON
// states, read key by key with the strict readings of command data (a value
// of another JSON kind, or a required key that is missing, fails with
// std::invalid_argument naming the key). The server's plain writes read a
// terminal's command with them, the replica the server's own rows; where the
// two read a key differently, the origin of the data decides. The id is the
// caller's: each end takes it from its own place.
#include <cstdint>
#include <optional>
#include <string>

#include "core/values/value_type.h"
#include "data/tables/areas.h"
#include "data/tables/audit_logs.h"
#include "data/tables/currencies.h"
#include "data/tables/customers.h"
#include "data/tables/employee_payroll_config.h"
#include "data/tables/exchange_rates.h"
#include "data/tables/expense_categories.h"
#include "data/tables/expenses.h"
#include "data/tables/fixed_expenses.h"
#include "data/tables/ingredients.h"
#include "data/tables/payment_methods.h"
#include "data/tables/payroll_items.h"
#include "data/tables/payroll_runs.h"
#include "data/tables/product_categories.h"
#include "data/tables/products.h"
#include "data/tables/purchase_items.h"
#include "data/tables/purchases.h"
#include "data/tables/returns.h"
#include "data/tables/sale_items.h"
#include "data/tables/sales.h"
#include "data/tables/stock_movements.h"
#include "data/tables/suppliers.h"
#include "data/tables/taxes.h"
#include "data/tables/user_areas.h"
#include "data/tables/working_turns.h"
#include "data/types/date_time.h"

namespace tarvex::entity_data {

/// Who states the entity data.
enum class DataOrigin {
  /// A terminal's command, checked before the server stores it: a date or an
  /// enumeration text that gives no value fails it, and the columns that only
  /// the server itself writes are not taken from it.
  command,
  /// The server's own rows as the replica stores them: taken as stated, every
  /// column given; a date that does not read is the write's time, an
  /// enumeration text that no member has the fallback member.
  server,
};

struct EntityReading {
  DataOrigin origin;
  DateTime now;  ///< the write's time: `updated_at`, and a date that is missing

  bool fromServer() const { return origin == DataOrigin::server; }
};

/// A terminal's command, read as the server stores it now.
inline EntityReading commandReading() { return EntityReading{.origin = DataOrigin::command, .now = DateTime::now()}; }
/// The server's rows, read by one apply of the replica.
inline EntityReading serverRowReading(const DateTime& applyTime) {
  return EntityReading{.origin = DataOrigin::server, .now = applyTime};
}

// Only from the server: "createdAt" when given.
CustomersCompanion customerValues(const Json& data, std::string id, const EntityReading& reading);
SuppliersCompanion supplierValues(const Json& data, std::string id, const EntityReading& reading);

PurchasesCompanion purchaseValues(const Json& data, std::string id, const EntityReading& reading);
PurchaseItemsCompanion purchaseItemValues(const Json& data, std::string id);

// Only from the server: the discount type and value, and "createdAt" when given.
SalesCompanion saleValues(const Json& data, std::string id, const EntityReading& reading);
// A command names its product; the server's line of a deleted product has
// none. Only from the server: the discount columns.
SaleItemsCompanion saleItemValues(const Json& data, std::string id, DataOrigin origin);
SaleReturnsCompanion saleReturnValues(const Json& data, std::string id, const EntityReading& reading);
SaleReturnItemsCompanion saleReturnItemValues(const Json& data, std::string id);

StockMovementsCompanion stockMovementValues(const Json& data, std::string id, const EntityReading& reading);

// Only from the server: the stock, the images, "createdAt" when given and
// the update time; a command's write gives them as its own steps say.
ProductsCompanion productValues(const Json& data, std::string id, const EntityReading& reading);
IngredientsCompanion ingredientValues(const Json& data, std::string id, const EntityReading& reading);

ProductCategoriesCompanion productCategoryValues(const Json& data, std::string id, const DateTime& now);
ExpenseCategoriesCompanion expenseCategoryValues(const Json& data, std::string id, const DateTime& now);
TaxesCompanion taxValues(const Json& data, std::string id, const EntityReading& reading);
AreasCompanion areaValues(const Json& data, std::string id, const DateTime& now);
CurrenciesCompanion currencyValues(const Json& data, std::string id);
ExchangeRatesCompanion exchangeRateValues(const Json& data, std::string id, const DateTime& now);
PaymentMethodsCompanion paymentMethodValues(const Json& data, std::string id, const EntityReading& reading);

ExpensesCompanion expenseValues(const Json& data, std::string id, const EntityReading& reading);
FixedExpensesCompanion fixedExpenseValues(const Json& data, std::string id, const EntityReading& reading);
PayrollRunsCompanion payrollRunValues(const Json& data, std::string id);
PayrollItemsCompanion payrollItemValues(const Json& data, std::string id);
EmployeePayrollConfigCompanion payrollConfigValues(const Json& data, std::string id);

UserAreasCompanion userAreaValues(const Json& data, std::string id);

/// The columns whose keys the data carries (a closing sends the closing's
/// alone). A "startTime" of null fails either way, with the message of the
/// origin. Only from the server: the tax columns.
WorkingTurnsCompanion workingTurnValues(const Json& data, std::string id, DataOrigin origin);
/// Only from the server: the reason. The user columns as the data states them.
AuditLogsCompanion auditLogValues(const Json& data, std::string id, const EntityReading& reading);

/// A cart line's write: its cart, its product and the quantity it is to hold.
struct CartLineChange {
  std::string cartInstanceId;
  std::string productId;
  std::int64_t quantity = 0;  ///< 0 or less: the line leaves the cart
};
/// None when the data names no cart or no product.
std::optional<CartLineChange> cartLineChangeOf(const Json& data);

}  // namespace tarvex::entity_data
