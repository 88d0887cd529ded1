// SPDX-License-Identifier: MIT
#include "data/database/maintenance/data_wipe.h"

#include <array>
#include <string>

#include "data/daos/steps/payment_method_defaults.h"
#include "data/database/app_database.h"
#include "data/database/maintenance/expense_category_defaults.h"
#include "data/session/database_session.h"

namespace tarvex {
namespace {

// Empties the business tables in foreign-key order and, for a full wipe, puts the defaults back in
// the same transaction. One ordered list drives both the deletions and the set of written tables
// the transaction declares. A new table must stand before every table its rows reference.
constexpr std::array<std::string_view, 37> kWipeOrder = {
    "comanda_items", "comandas", "pre_sales", "sale_return_items", "sale_returns", "sale_items", "sales",
    "purchase_items", "purchases", "stock_movements", "mermas", "expenses", "fixed_expenses", "expense_categories",
    "audit_logs", "sync_logs", "cart_items", "cart_instances", "product_ingredients", "user_areas",
    "payment_methods", "working_turns", "customers", "suppliers", "app_settings", "products", "product_categories",
    "ingredients", "areas", "taxes", "exchange_rates", "currencies",
    // Only when the users go too.
    "payroll_items", "payroll_runs", "employee_payroll_config", "permissions", "users"};
// Counts the tail of kWipeOrder from payroll_items on; if the two disagree, preserveUsers cuts the
// list in the wrong place.
constexpr std::size_t kUserTables = 5;

}  // namespace

std::span<const std::string_view> wipedTables(bool preserveUsers) {
  // With preserveUsers 37 - 5 = 32 names remain, ending at currencies.
  return std::span<const std::string_view>(kWipeOrder).first(kWipeOrder.size() - (preserveUsers ? kUserTables : 0));
}

void deleteAllRowsOn(DatabaseSession& session, bool preserveUsers) {
  for (const std::string_view table : wipedTables(preserveUsers)) {
    session.execute("DELETE FROM " + std::string(table));
  }
}

Task<void> wipeDatabase(AppDatabase& database, std::function<void(DatabaseSession&)> alsoInTransaction) {
  // The snapshots are not in the list: their rows go by ON DELETE CASCADE from working_turns, so
  // this table has to be declared by hand.
  TableSet writes{"working_turn_inventory_snapshots"};
  for (const std::string_view table : wipedTables(false)) writes.emplace(table);
  auto wiping = database.runInTransaction(std::move(writes), [alsoInTransaction](DatabaseSession& session) {
    deleteAllRowsOn(session, /*preserveUsers=*/false);
    // The seeding has to follow the deletion, which would otherwise remove the new rows too.
    seedDefaultExpenseCategories(session.connection());
    seedDefaultPaymentMethods(session);
    if (alsoInTransaction) alsoInTransaction(session);
  });
  co_await std::move(wiping);
}

}  // namespace tarvex
