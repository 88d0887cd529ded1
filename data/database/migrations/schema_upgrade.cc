// SPDX-License-Identifier: MIT
#include "data/database/migrations/schema_upgrade.h"

#include <map>
#include <ranges>
#include <string>
#include <utility>

#include "core/utils/app_logger.h"
#include "data/database/maintenance/expense_category_defaults.h"
#include "data/database/migrations/legacy_dump.h"
#include "data/database/schema_hooks.h"
#include "data/database/migrations/schema_ops.h"
#include "data/database/migrations/upgrade_steps.h"
#include "data/sqlite/connection.h"
#include "data/sqlite/statement.h"
#include "data/sqlite/transaction.h"
#include "data/tables/all_tables.h"
#include "data/tables/table_info.h"

namespace tarvex::migrations {
namespace {

constexpr int kLastLegacyVersion = 23;

void wipeLegacySchema(sqlite::Connection& db) {
  for (const TableInfo* table : allTableInfos() | std::views::reverse) {
    db.exec("DROP TABLE IF EXISTS \"" + std::string(table->sqlName) + "\"");
  }
  createAllTables(db);
}

void runSteps(sqlite::Connection& db, int from) {
  // Older builds ran their rebuilds statement by statement: a crash could
  // leave a table only as its copy (comandas_new, payment_methods_new), which
  // the steps would fail on with "no such table".
  for (const TableInfo* table : allTableInfos()) repairInterruptedRebuild(db, table->sqlName);
  for (const UpgradeStep& step : upgradeSteps()) {
    if (step.key >= from) step.apply(db);
  }
}

// Dropping a kitchen order with enforcement off does not cascade to its lines.
void removeOrphanedComandaItems(sqlite::Connection& db) {
  if (!tableExists(db, "comanda_items") || !tableExists(db, "comandas")) return;
  db.exec(
      "DELETE FROM comanda_items WHERE NOT EXISTS (SELECT 1 FROM comandas c WHERE c.id = "
      "comanda_items.comanda_id)");
}

// What is left was in the old file before; refusing to open over it would lock
// the shop out of its data, so it is reported and the upgrade goes on.
void reportForeignKeyViolations(sqlite::Connection& db) {
  sqlite::Statement check(db, "PRAGMA foreign_key_check");
  std::map<std::pair<std::string, std::string>, int> counts;
  while (check.step()) ++counts[{check.columnText(0), check.columnText(2)}];
  for (const auto& [tables, count] : counts) {
    AppLogger::warning("Foreign key check after upgrade: " + std::to_string(count) + " rows of " +
                       tables.first + " name a missing " + tables.second + " row");
  }
}

}  // namespace

void upgradeSchema(sqlite::Connection& db, int from, int to, const std::string& appSupportFolder) {
  if (from >= to) return;
  const bool legacy = from <= kLastLegacyVersion;
  if (legacy) backupLegacyDataBeforeWipe(db, appSupportFolder);

  // Enforcement cannot change inside a transaction: it is switched around it.
  db.exec("PRAGMA foreign_keys = OFF");
  try {
    sqlite::Transaction transaction(db, sqlite::TransactionBehavior::immediate);
    if (legacy) {
      wipeLegacySchema(db);
    } else {
      runSteps(db, from);
      removeOrphanedComandaItems(db);
    }
    reportForeignKeyViolations(db);
    // The defaults an upgrade brings commit with it: a kill before the
    // open-time maintenance would otherwise leave the file at the new version
    // without them, and no later opening seeds them.
    seedDefaultExpenseCategories(db);
    db.setUserVersion(to);
    transaction.commit();
  } catch (...) {
    db.tryExec("PRAGMA foreign_keys = ON");
    throw;
  }
  db.exec("PRAGMA foreign_keys = ON");
}

}  // namespace tarvex::migrations
