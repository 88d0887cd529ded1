// SPDX-License-Identifier: MIT
#pragma once
// The one JSON shape of each entity, wherever a row travels: snapshot chunks,
// change events, change-log payloads, command answers and live-query rows.
//
// Keys in a fixed order, every key present (null where the row has none),
// ids as text, date-times as local ISO-8601 text, enumerations by their
// stored name ("in_"), integers never as reals. Images only on request;
// users never with their password (only the backup form adds it).
#include <optional>
#include <vector>

#include "core/values/value_type.h"
#include "data/enums/tarvex_modules.h"
#include "data/tables/areas.h"
#include "data/tables/audit_logs.h"
#include "data/tables/cart_instances.h"
#include "data/tables/cart_items.h"
#include "data/tables/comanda_items.h"
#include "data/tables/comandas.h"
#include "data/tables/currencies.h"
#include "data/tables/customers.h"
#include "data/tables/employee_payroll_config.h"
#include "data/tables/exchange_rates.h"
#include "data/tables/expense_categories.h"
#include "data/tables/expenses.h"
#include "data/tables/fixed_expenses.h"
#include "data/tables/ingredients.h"
#include "data/tables/mermas.h"
#include "data/tables/payment_methods.h"
#include "data/tables/payroll_items.h"
#include "data/tables/payroll_runs.h"
#include "data/tables/pre_sales.h"
#include "data/tables/product_categories.h"
#include "data/tables/product_ingredients.h"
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
#include "data/tables/users.h"
#include "data/tables/working_turn_inventory_snapshot.h"
#include "data/tables/working_turns.h"
#include "data/types/date_time.h"
#include "network/sync/sync_date.h"

namespace tarvex {

// Sales side.
Json saleToJson(const Sale& sale);
Json saleItemToJson(const SaleItem& item);
/// "total" comes before "createdAt".
Json saleReturnToJson(const SaleReturn& saleReturn);
Json saleReturnItemToJson(const SaleReturnItem& item);
Json preSaleToJson(const PreSale& preSale);
Json cartInstanceToJson(const CartInstance& cart);
Json cartItemToJson(const CartItem& item);
Json comandaToJson(const Comanda& comanda);
Json comandaItemToJson(const ComandaItem& item);
Json workingTurnToJson(const WorkingTurn& turn);
/// A turn's stock at its opening or closing; only a backup carries it.
Json inventorySnapshotToJson(const WorkingTurnInventorySnapshot& snapshot);
Json customerToJson(const Customer& customer);
Json paymentMethodToJson(const PaymentMethod& method);
Json purchaseToJson(const Purchase& purchase);
Json purchaseItemToJson(const PurchaseItem& item);
Json supplierToJson(const Supplier& supplier);
Json stockMovementToJson(const StockMovement& movement);
Json mermaToJson(const Merma& merma);

// Catalog, money, people, expenses and payroll.
/// Always "imageCount"; "images" (standard Base64 texts, or null without an
/// image list) right after it only with `includeImages`.
Json productToJson(const Product& product, bool includeImages);
Json ingredientToJson(const Ingredient& ingredient, bool includeImages);
/// No "id": a recipe line is keyed by its product and ingredient.
Json productIngredientToJson(const ProductIngredient& line);
/// Expense and product categories share one shape.
Json expenseCategoryToJson(const ExpenseCategory& category);
Json expenseCategoryToJson(const ProductCategory& category);
Json currencyToJson(const Currency& currency);
Json exchangeRateToJson(const ExchangeRate& rate);
Json taxToJson(const Tax& tax);
Json areaToJson(const Area& area);
/// The modules by name, in the order given; never the password.
Json userToJson(const User& user, const std::vector<TarvexModules>& modules);
/// The backup form: userToJson, then "password" with the stored hash.
Json backupUserToJson(const User& user, const std::vector<TarvexModules>& modules);
Json userAreaToJson(const UserArea& link);
Json auditLogToJson(const AuditLog& entry);
/// The paid-to user is not written.
Json expenseToJson(const Expense& expense);
Json fixedExpenseToJson(const FixedExpense& expense);
Json payrollConfigToJson(const EmployeePayrollConfigData& config);
/// The update time is not written.
Json payrollRunToJson(const PayrollRun& run);
Json payrollItemToJson(const PayrollItem& item);

/// A setting: {"key", "value"}, both text.
Json appSettingToJson(const std::string& key, const std::string& value);

}  // namespace tarvex
