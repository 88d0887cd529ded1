// SPDX-License-Identifier: MIT
#include "data/database/maintenance/before_open.h"

#include <array>
#include <cstdint>
#include <string>

#include "data/daos/steps/payment_method_defaults.h"
#include "data/database/maintenance/expense_category_defaults.h"
#include "data/database/maintenance/sale_line_times.h"
#include "data/database/migrations/schema_ops.h"
#include "data/models/built_in_payment_methods.h"
#include "data/session/database_session.h"
#include "data/sqlite/connection.h"
#include "data/sqlite/statement.h"
#include "data/sqlite/transaction.h"

namespace tarvex {
namespace {

struct IndexSpec {
  const char* name;
  const char* table;
  const char* columns;
};

constexpr std::array<IndexSpec, 14> kIndexes{{
    {"idx_sales_created_at", "sales", "created_at"},
    {"idx_sales_currency_id", "sales", "currency_id"},
    {"idx_sales_payment_method", "sales", "payment_method"},
    {"idx_sales_working_turn_id", "sales", "working_turn_id"},
    {"idx_sale_items_sale_id", "sale_items", "sale_id"},
    {"idx_working_turns_opened_by_user_id", "working_turns", "opened_by_user_id"},
    {"idx_comandas_area_id", "comandas", "area_id"},
    {"idx_comandas_area_priority", "comandas", "area_id, priority"},
    {"idx_comandas_working_turn_id", "comandas", "working_turn_id"},
    {"idx_comandas_pre_sale_id", "comandas", "pre_sale_id"},
    {"idx_audit_logs_created_at", "audit_logs", "created_at"},
    {"idx_audit_logs_user_id", "audit_logs", "user_id"},
    {"idx_cart_items_cart_instance_id", "cart_items", "cart_instance_id"},
    {"idx_products_area_id", "products", "area_id"},
}};

// Indexes of our own for the hot reads: the checkout's look-up of a cart's
// active pre-sale, and one user's entries of a period in the audit log (the
// entries screen's "today"). Without them both read the whole history, and
// the checkout slows down with every sale the shop has made. The reports
// read the sales of a period and their lines from covering indexes (the
// sales by time with their ids and the figures the reports sum, the same
// figures by payment method for the totals by method, the lines by sale with
// what the reports sum), never from the wide rows themselves. The daily chart
// of all time sums every sale by its local day, off the narrowest of them, the
// sales' totals by time.
constexpr std::array<IndexSpec, 6> kServingIndexes{{
    {"tarvex_pre_sales_cart_status", "pre_sales", "cart_instance_id, status"},
    {"tarvex_audit_logs_user_created", "audit_logs", "user_id, created_at"},
    {"tarvex_sales_created_figures", "sales",
     "created_at, id, total, tax_amount, returned_total, payment_method, served_by_user_id"},
    {"tarvex_sales_method_figures", "sales", "payment_method, created_at, total, returned_total"},
    {"tarvex_sales_created_totals", "sales", "created_at, total"},
    {"tarvex_sale_items_sale_lines", "sale_items", "sale_id, product_id, quantity, returned_quantity, total"},
}};

void createIndex(sqlite::Connection& db, const IndexSpec& index) {
  db.exec(std::string("CREATE INDEX IF NOT EXISTS ") + index.name + " ON " + index.table + " (" + index.columns + ")");
}

// Two items of one kitchen order with the same product keep the unique index
// from being built; the opening goes on without it until they are gone.
void createComandaItemsUniqueIndex(sqlite::Connection& db) {
  sqlite::Savepoint savepoint(db, "comanda_items_unique");
  if (db.tryExec("CREATE UNIQUE INDEX IF NOT EXISTS idx_comanda_items_comanda_product ON "
                 "comanda_items (comanda_id, product_id)") == 0) {
    savepoint.release();
  } else {
    savepoint.rollback();
  }
}

}  // namespace

void runBeforeOpen(sqlite::Connection& db, std::optional<int> previousVersion, bool seedExpenseCategories) {
  db.exec("PRAGMA busy_timeout = 5000");
  db.exec("PRAGMA journal_mode = WAL");
  db.exec("PRAGMA foreign_keys = ON");

  sqlite::Transaction transaction(db, sqlite::TransactionBehavior::immediate);
  db.exec(
      "CREATE TABLE IF NOT EXISTS working_turn_inventory_snapshots (id TEXT NOT NULL PRIMARY KEY, "
      "working_turn_id TEXT NOT NULL REFERENCES working_turns(id) ON DELETE CASCADE, "
      "snapshot_type TEXT NOT NULL, snapshot_data TEXT, created_at INTEGER NOT NULL DEFAULT "
      "(strftime('%s', 'now')))");
  for (const IndexSpec& index : kIndexes) createIndex(db, index);
  for (const IndexSpec& index : kServingIndexes) createIndex(db, index);
  addSaleLineTimes(db);
  if (migrations::hasColumn(db, "products", "category_id")) {
    db.exec("CREATE INDEX IF NOT EXISTS idx_products_category_id ON products (category_id)");
  }
  db.exec("DROP INDEX IF EXISTS idx_cart_items_instance_product");
  // The lines by product slowed every checkout (a page written per line).
  db.exec("DROP INDEX IF EXISTS tarvex_sale_items_product_sale");
  // The sales by time with their ids alone: the figures' index begins with both.
  db.exec("DROP INDEX IF EXISTS tarvex_sales_created_id");
  createComandaItemsUniqueIndex(db);
  db.exec(
      "CREATE TABLE IF NOT EXISTS protected_mutation_receipts (id TEXT NOT NULL PRIMARY KEY, "
      "command_id TEXT NOT NULL UNIQUE, request_fingerprint TEXT NOT NULL, result_entity_id TEXT "
      "NULL, result_data TEXT NULL, created_at INTEGER NOT NULL DEFAULT (strftime('%s', 'now')))");

  // The data-access objects' own worker-side steps, over the opening's connection.
  DatabaseSession session = DatabaseSession::borrowing(db);
  if (seedExpenseCategories) seedDefaultExpenseCategories(db);
  repairDefaultExpenseIconsOnce(session);
  seedDefaultPaymentMethods(session);
  mergePaymentMethodsByLabel(session);

  sqlite::Statement houseAccount(db, "UPDATE payment_methods SET icon_code = ? WHERE label = ?");
  houseAccount.bind(1, kHouseAccount.iconCode);
  houseAccount.bind(2, kHouseAccount.label);
  houseAccount.run();

  if (previousVersion.has_value()) {
    db.exec(
        "INSERT INTO permissions (id, user_id, module) SELECT lower(hex(randomblob(16))), u.id, "
        "m.module FROM users u CROSS JOIN (SELECT 'dashboard' AS module UNION ALL SELECT 'pos' "
        "UNION ALL SELECT 'inventory' UNION ALL SELECT 'reports' UNION ALL SELECT 'management' "
        "UNION ALL SELECT 'settings' UNION ALL SELECT 'comandas') m WHERE u.role = 'admin' AND NOT "
        "EXISTS (SELECT 1 FROM permissions p WHERE p.user_id = u.id)");
  }
  transaction.commit();
}

}  // namespace tarvex
