// SPDX-License-Identifier: MIT
#include "data/database/maintenance/expense_category_defaults.h"

#include <exception>
#include <string>

#include "core/l10n/best_effort.h"
#include "core/utils/app_logger.h"
#include "core/utils/uuid.h"
#include "data/daos/steps/settings.h"
#include "data/session/database_session.h"
#include "data/sqlite/connection.h"
#include "data/sqlite/statement.h"
#include "data/sqlite/transaction.h"

namespace tarvex {
namespace {

// Holds the default expense categories and writes them to the database in two ways: seeding
// inserts the missing ones, and the repair resets wrong icons once per file. Both match rows by
// exact name, so a category the user renamed counts as missing for the first and is left alone by
// the second.
constexpr ExpenseCategoryDefault kDefaults[] = {
    {"Rent", 61705, 4279858898},
    {"Utilities", 61149, 4294551589},
    {"Payroll", 62054, 4281896508},
    {"Supplies", 61748, 4293880832},
    {"Maintenance", 61190, 4285887861},
    {"Marketing", 61223, 4286259106},
    {"Transportation", 61838, 4282339765},
    {"Office Supplies", 61358, 4286141768},
    {"Taxes", 62191, 4292030255},
    {"Insurance", 62329, 4278225275},
    {"Software & Subscriptions", 61282, 4278228903},
    {"Equipment & Technology", 61371, 4282735204},
    {"Training", 62268, 4283510184},
    {"Travel & Per Diem", 61574, 4278356177},
    {"Entertainment", 984740, 4290910299},
    {"Other", 61239, 4288585374},
};

}  // namespace

std::span<const ExpenseCategoryDefault> expenseCategoryDefaults() { return kDefaults; }

void seedDefaultExpenseCategories(sqlite::Connection& db) {
  // The name is bound twice, as the value to insert and as the one to look for, so a repeated run
  // adds nothing.
  sqlite::Statement insert(
      db,
      "INSERT INTO expense_categories (id, name, icon_code, color_value) SELECT ?, ?, ?, ? WHERE "
      "NOT EXISTS (  SELECT 1 FROM expense_categories WHERE name = ?)");
  for (const ExpenseCategoryDefault& category : kDefaults) {
    // SQLite refuses new bindings on a statement that has run until it is reset.
    insert.reset();
    insert.bind(1, generateUuid());
    insert.bind(2, category.name);
    insert.bind(3, category.iconCode);
    insert.bind(4, category.colorValue);
    insert.bind(5, category.name);
    insert.run();
  }
}

void repairDefaultExpenseIconsOnce(DatabaseSession& session) {
  sqlite::Connection& db = session.connection();
  try {
    // Nested in the transaction runBeforeOpen has open, so a failure here undoes the repair alone
    // and not the rest of the opening.
    sqlite::Savepoint savepoint(db, "expense_icon_repair");
    // A missing setting counts as not yet repaired.
    if (readBoolSetting(session, kExpenseIconRepairKey).value_or(false)) {
      savepoint.release();
      return;
    }
    // The icon alone decides: a "Rent" row with icon 61705 keeps whatever colour it has, while one
    // with another icon gets both 61705 and 4279858898.
    sqlite::Statement update(
        db,
        "UPDATE expense_categories SET icon_code = ?, color_value = ? WHERE name = ? AND "
        "icon_code != ?");
    for (const ExpenseCategoryDefault& category : kDefaults) {
      update.reset();
      update.bind(1, category.iconCode);
      update.bind(2, category.colorValue);
      update.bind(3, category.name);
      update.bind(4, category.iconCode);
      update.run();
    }
    // Written inside the savepoint, so the flag and the repaired rows are kept or undone together.
    writeBoolSetting(session, kExpenseIconRepairKey, true);
    savepoint.release();
  } catch (const std::exception&) {
    logBestEffortFailure("Expense icon repair skipped (non-blocking)", LogLevel::warning);
  }
}

}  // namespace tarvex
