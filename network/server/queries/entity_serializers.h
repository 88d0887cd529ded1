// SPDX-License-Identifier: MIT
#pragma once
// The wire form of each entity, wherever a row travels (snapshot chunks,
// change events, change-log payloads, command answers, live-query rows), is
// its row's generated `toWire()`: members as declared by the table's "wire"
// list (data/tables/README.md), every one present (null where the row has
// none), ids as text, date-times as local ISO 8601 text, enumerations by
// their stored name ("in_"), integers never as reals, images only on request.
// What the tables do not hold is written here: the users' modules (a user
// never with its password, only the backup form adds it) and the settings.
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

/// A row's wire form as a function to hand on (`listOf(rows, wireOf<Sale>)`).
template <class Row>
Json wireOf(const Row& row) {
  return row.toWire();
}

/// The modules by name, in the order given; never the password.
Json userToJson(const User& user, const std::vector<TarvexModules>& modules);
/// The backup form: userToJson, then "password" with the stored hash.
Json backupUserToJson(const User& user, const std::vector<TarvexModules>& modules);

/// A setting: {"key", "value"}, both text.
Json appSettingToJson(const std::string& key, const std::string& value);

}  // namespace tarvex
