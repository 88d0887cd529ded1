// SPDX-License-Identifier: MIT
#include "data/database/maintenance/sale_line_times.h"

#include "data/database/migrations/schema_ops.h"
#include "data/sqlite/connection.h"

namespace tarvex {
namespace {

constexpr const char* kLineTimeTriggers[] = {
    // A line written with its time (the checkout's) is written once.
    "CREATE TRIGGER IF NOT EXISTS tarvex_sale_items_sold_at_unset AFTER INSERT ON sale_items "
    "WHEN NEW.sold_at IS NULL BEGIN "
    "UPDATE sale_items SET sold_at = (SELECT created_at FROM sales WHERE id = NEW.sale_id) WHERE rowid = NEW.rowid; "
    "END",
    "CREATE TRIGGER IF NOT EXISTS tarvex_sale_items_sold_at_sale_id AFTER UPDATE OF sale_id ON sale_items "
    "WHEN NEW.sale_id IS NOT OLD.sale_id BEGIN "
    "UPDATE sale_items SET sold_at = (SELECT created_at FROM sales WHERE id = NEW.sale_id) WHERE rowid = NEW.rowid; "
    "END",
    // A line written before its sale (a replica's or an import's order).
    "CREATE TRIGGER IF NOT EXISTS tarvex_sales_sold_at_insert AFTER INSERT ON sales BEGIN "
    "UPDATE sale_items SET sold_at = NEW.created_at WHERE sale_id = NEW.id AND sold_at IS NOT NEW.created_at; "
    "END",
    "CREATE TRIGGER IF NOT EXISTS tarvex_sales_sold_at_update AFTER UPDATE OF created_at, id ON sales "
    "WHEN NEW.created_at IS NOT OLD.created_at OR NEW.id IS NOT OLD.id BEGIN "
    "UPDATE sale_items SET sold_at = NEW.created_at WHERE sale_id = NEW.id AND sold_at IS NOT NEW.created_at; "
    "END",
};

}  // namespace

void addSaleLineTimes(sqlite::Connection& db) {
  if (!migrations::hasColumn(db, "sale_items", "sold_at")) {
    db.exec("ALTER TABLE sale_items ADD COLUMN sold_at");
    db.exec("UPDATE sale_items SET sold_at = (SELECT created_at FROM sales WHERE id = sale_items.sale_id)");
  }
  db.exec("DROP TRIGGER IF EXISTS tarvex_sale_items_sold_at_insert");  // wrote every line twice
  for (const char* trigger : kLineTimeTriggers) db.exec(trigger);
  // The lines by their sale's time, with their sale and what the reports sum.
  db.exec("CREATE INDEX IF NOT EXISTS tarvex_sale_items_sold_lines ON sale_items "
          "(sold_at, sale_id, product_id, quantity, returned_quantity, total)");
}

}  // namespace tarvex
