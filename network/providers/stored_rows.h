// SPDX-License-Identifier: MIT
#pragma once
// What each kind of local write stored, as the journal takes it
// (StoredChange, network/sync/stored_change.h): the row's wire form as the
// other terminals read it and the audit entry that goes with it. A write job
// returns these; nothing here writes, reads the mode or sends.
#include <string>
#include <vector>

#include "data/enums/stock_entity_type.h"
#include "data/enums/tarvex_modules.h"
#include "data/tables/currencies.h"
#include "data/tables/customers.h"
#include "data/tables/employee_payroll_config.h"
#include "data/tables/expense_categories.h"
#include "data/tables/expenses.h"
#include "data/tables/fixed_expenses.h"
#include "data/tables/ingredients.h"
#include "data/tables/payroll_items.h"
#include "data/tables/payroll_runs.h"
#include "data/tables/product_categories.h"
#include "data/tables/product_ingredients.h"
#include "data/tables/products.h"
#include "data/tables/suppliers.h"
#include "data/tables/taxes.h"
#include "data/tables/users.h"
#include "network/sync/stored_change.h"

namespace tarvex::stored_rows {

// ---- Master data (stored_rows_master_data.cc) -------------------------------------
StoredChange of(const Product& product, bool isUpdate);
StoredChange of(const Ingredient& ingredient, bool isUpdate);
StoredChange of(const ProductCategory& category, bool isUpdate);
StoredChange of(const Supplier& supplier, bool isUpdate);
StoredChange of(const Currency& currency, bool isUpdate);
StoredChange of(const Tax& tax, bool isUpdate);
StoredChange of(const Customer& customer, bool isUpdate);
StoredChange of(const ExpenseCategory& category, bool isUpdate);
StoredChange of(const FixedExpense& fixedExpense, bool isUpdate);
/// An expense; a protected edit's `reason` goes into its audit entry and command.
StoredChange of(const Expense& expense, bool isUpdate, std::optional<std::string> reason = std::nullopt);
/// A user as it travels, with its modules: never a password, PIN or hash.
StoredChange of(const User& user, const std::vector<TarvexModules>& modules, bool isUpdate);
/// The whole list of a user's areas, always an update of "userArea".
StoredChange userAreas(const std::string& userId, const std::vector<std::string>& areaIds);
/// The run, then a delete of each line taken off it since it was last
/// stored, then every line it has now, each carrying the run's reason.
StoredChanges payrollRun(const PayrollRun& run, const std::vector<PayrollItem>& items, bool isUpdate,
                         const std::optional<std::string>& reason, const std::vector<std::string>& removedItemIds);
/// A user's payroll settings, always an update: every receiver upserts them.
StoredChange of(const EmployeePayrollConfigData& config);
/// A setting: the operation carries the whole value, its audit entry at most
/// 200 characters of it and never a logo or the access point's password.
StoredChange appSetting(const std::string& key, const std::string& value);

// ---- Stock (stored_rows_stock.cc) ------------------------------------------------
/// The stock change of one product or ingredient, a consequence the server
/// works out itself from a client's write ("stockDelta"); no audit entry.
StoredChange stockDelta(StockEntityType type, const std::string& id, double delta);
/// A product's stock change, then each recipe ingredient's (line quantity × delta).
StoredChanges stockChange(const std::string& productId, double delta, const std::vector<ProductIngredient>& recipe);
/// The recipe ingredients' changes alone, each `factor` × its line quantity, zeros skipped.
StoredChanges recipeDeltas(const std::vector<ProductIngredient>& recipe, double factor);
/// A delete without an audit entry of its own (a product, an ingredient).
StoredChange unauditedDelete(std::string entityType, std::string id);

}  // namespace tarvex::stored_rows
