// SPDX-License-Identifier: MIT
#include "data/database/migrations/upgrade_steps.h"

#include <array>
#include <string>
#include <vector>

#include "data/daos/steps/payment_method_defaults.h"
#include "data/database/migrations/schema_ops.h"
#include "data/session/database_session.h"
#include "data/sqlite/connection.h"
#include "data/sqlite/statement.h"

namespace tarvex::migrations {
namespace {

// Carries a file at version 24 to 56 forward one version at a time, by adding what is missing or
// by copying a table into a new layout. A table at the end pairs each function with its key, and
// upgradeSteps() hands that table to the caller. The steps share only the connection and the
// schema they find, so checks such as hasColumn() let them pass over changes a file already has.
// Order matters: step 31 reads the pre_sale_id that step 25 brings, and step 36 looks up the
// payment methods that step 35 seeds. Layouts are mostly spelled out here, as they stood at that
// step.
const std::string kNowLower = "(cast(strftime('%s', 'now') as integer))";
// Both spellings give the current time in Unix seconds. strftime returns text, hence the cast, and
// SQLite accepts an expression as a column default only inside parentheses.
const std::string kNowUpper = "(CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))";

// A copy that keeps every listed column under its own name.
TableRebuild sameNames(std::string table, std::vector<std::string> definitions,
                       std::vector<std::string> columns) {
  // The list goes in twice, as target columns and as source expressions, and the two are matched
  // by position. A caller can therefore convert one column by overwriting the expression at its
  // index, as steps 50 and 51 do. The last, empty part is the text that follows the source table's
  // name, which step 25 uses for its join.
  return TableRebuild{std::move(table), std::move(definitions), columns, columns, {}};
}

void step24(sqlite::Connection& db) {
  // Step 25 creates the table when a file has none; there is nothing to extend.
  if (!tableExists(db, "comandas")) return;
  if (!hasColumn(db, "comandas", "working_turn_id")) {
    // Nullable until step 31 has filled it.
    db.exec(
        "ALTER TABLE comandas ADD COLUMN working_turn_id TEXT NULL REFERENCES "
        "working_turns(id) ON DELETE CASCADE;");
  }
  addColumnIfMissing(db, "comandas", "turn_number");
}

// Hangs every order on a pre-sale instead of directly on a sale. The pre_sales table must exist
// first, because the new rows and the copy of comandas both depend on it.
void step25(sqlite::Connection& db) {
  createTableIfMissing(db, "pre_sales");
  // If only comandas_new exists, it takes over the name together with its rows. If both tables
  // exist, comandas is the one used.
  if (!tableExists(db, "comandas") && tableExists(db, "comandas_new")) {
    db.exec("ALTER TABLE comandas_new RENAME TO comandas");
  }
  if (!tableExists(db, "comandas")) createTable(db, currentTable("comandas"));
  // The presence of pre_sale_id marks the conversion as done, so a converted table is not copied
  // again.
  if (!hasColumn(db, "comandas", "pre_sale_id")) {
    // Gives each sale that lacks a pre-sale one with a random id of 32 hex digits, the status
    // 'paid' and the sale's own time. The copy below uses an inner join, so without these rows the
    // orders of such sales would be lost; an order whose sale_id is NULL or has no pre-sale is not
    // copied. For a sale with pre-sales 'a' and 'b', MIN(id) picks 'a'. The columns
    // depends_on_product_id and cancellation_reason are not in the copy list and start as NULL.
    db.exec(
        "INSERT INTO pre_sales (id, sale_id, status, created_at) SELECT "
        "lower(hex(randomblob(16))), s.id, 'paid', s.created_at FROM sales s WHERE NOT EXISTS "
        "(SELECT 1 FROM pre_sales p WHERE p.sale_id = s.id)");
    // One pre-sale per sale, so that a sale with several cannot copy an order twice.
    rebuildTable(
        db, TableRebuild{
                "comandas",
                {"id TEXT NOT NULL PRIMARY KEY",
                 "area_id TEXT NOT NULL REFERENCES areas(id) ON DELETE CASCADE",
                 "pre_sale_id TEXT NOT NULL REFERENCES pre_sales(id) ON DELETE CASCADE",
                 "sale_id TEXT NULL REFERENCES sales(id) ON DELETE SET NULL",
                 "working_turn_id TEXT NULL REFERENCES working_turns(id) ON DELETE CASCADE",
                 "status TEXT NOT NULL", "depends_on_product_id TEXT NULL REFERENCES products(id)",
                 "cancellation_reason TEXT NULL", "turn_number INTEGER NULL",
                 "created_at INTEGER NOT NULL DEFAULT " + kNowLower, "updated_at INTEGER NULL"},
                {"id", "area_id", "pre_sale_id", "sale_id", "working_turn_id", "status",
                 "turn_number", "created_at", "updated_at"},
                {"c.id", "c.area_id", "p.id", "c.sale_id", "c.working_turn_id", "c.status",
                 "c.turn_number", "c.created_at", "c.updated_at"},
                "c JOIN (SELECT sale_id, MIN(id) AS id FROM pre_sales WHERE sale_id IS NOT NULL "
                "GROUP BY sale_id) p ON p.sale_id = c.sale_id"});
  }
  // Outside the check above, so that a file whose comandas was already converted still gets these
  // columns.
  addColumnIfMissing(db, "cart_items", "send_strategy");
  addColumnIfMissing(db, "cart_items", "depends_on_product_id");
}

// Has to precede step 31, whose copy of comandas reads priority.
void step26(sqlite::Connection& db) { addColumnIfMissing(db, "comandas", "priority"); }
void step27(sqlite::Connection& db) { addColumnIfMissing(db, "audit_logs", "user_name"); }
void step28(sqlite::Connection& db) { addColumnIfMissing(db, "audit_logs", "user_role"); }
// Step 38 copies returned_quantity by name, so the column must exist by then.
void step29(sqlite::Connection& db) { addColumnIfMissing(db, "sale_items", "returned_quantity"); }
void step30(sqlite::Connection& db) { addColumnIfMissing(db, "sales", "returned_total"); }

// Makes the working turn mandatory for orders: fill it from the order's sale, then through its
// pre-sale, delete the orders that still have none, and only then copy the table into a layout
// with NOT NULL.
void step31(sqlite::Connection& db) {
  createTableIfMissing(db, "mermas");
  // The inner EXISTS accepts a turn only if its row is still there. Foreign keys are off during
  // the upgrade, so nothing else would stop an order from pointing at a missing turn.
  db.exec(
      "UPDATE comandas SET working_turn_id = (SELECT s.working_turn_id FROM sales s WHERE s.id = "
      "comandas.sale_id) WHERE working_turn_id IS NULL AND EXISTS (SELECT 1 FROM sales s WHERE "
      "s.id = comandas.sale_id AND EXISTS (SELECT 1 FROM working_turns wt WHERE wt.id = "
      "s.working_turn_id))");
  // Second chance for orders whose own sale_id is NULL or led to no existing turn: the path now
  // runs from the order to its pre-sale, to that pre-sale's sale, to the turn.
  db.exec(
      "UPDATE comandas SET working_turn_id = (SELECT s.working_turn_id FROM pre_sales p JOIN "
      "sales s ON s.id = p.sale_id WHERE p.id = comandas.pre_sale_id) WHERE working_turn_id IS "
      "NULL AND EXISTS (SELECT 1 FROM pre_sales p JOIN sales s ON s.id = p.sale_id WHERE p.id = "
      "comandas.pre_sale_id AND EXISTS (SELECT 1 FROM working_turns wt WHERE wt.id = "
      "s.working_turn_id))");
  // One remaining NULL would make the copy below fail on its NOT NULL column, and the whole
  // upgrade with it. With foreign keys off this delete does not cascade; lines left without an
  // order are removed at the end of the upgrade.
  db.exec("DELETE FROM comandas WHERE working_turn_id IS NULL");
  rebuildTable(
      db, sameNames("comandas",
                    {"id TEXT NOT NULL PRIMARY KEY",
                     "area_id TEXT NOT NULL REFERENCES areas(id) ON DELETE CASCADE",
                     "pre_sale_id TEXT NOT NULL REFERENCES pre_sales(id) ON DELETE CASCADE",
                     "sale_id TEXT NULL REFERENCES sales(id) ON DELETE SET NULL",
                     "working_turn_id TEXT NOT NULL REFERENCES working_turns(id) ON DELETE CASCADE",
                     "status TEXT NOT NULL",
                     "depends_on_product_id TEXT NULL REFERENCES products(id)",
                     "cancellation_reason TEXT NULL", "turn_number INTEGER NULL",
                     "priority INTEGER NOT NULL DEFAULT 0",
                     "created_at INTEGER NOT NULL DEFAULT " + kNowLower, "updated_at INTEGER NULL"},
                    {"id", "area_id", "pre_sale_id", "sale_id", "working_turn_id", "status",
                     "depends_on_product_id", "cancellation_reason", "turn_number", "priority",
                     "created_at", "updated_at"}));
}

void step33(sqlite::Connection& db) { createTableIfMissing(db, "fixed_expenses"); }

void step34(sqlite::Connection& db) {
  // Fixed expenses of the first layout are discarded on purpose.
  db.exec("DROP TABLE IF EXISTS fixed_expenses");
  // No existence check is needed, since the drop just before guarantees that the name is free.
  createTable(db, currentTable("fixed_expenses"));
}

void step35(sqlite::Connection& db) {
  createTableIfMissing(db, "payment_methods");
  // The session works on the upgrade's own connection, so the seeded rows belong to the same
  // transaction and vanish with it if a later step fails.
  DatabaseSession session = DatabaseSession::borrowing(db);
  seedDefaultPaymentMethods(session);
}

// Finds a method by its position when there is no key to compare: 'cash' looks for sort_order 0,
// 'card' for 1 and 'transfer' for 2. It refers to the sales row of the enclosing UPDATE, and has
// no ORDER BY or LIMIT so that step 36 can use it both as a value and inside EXISTS.
const std::string kMethodBySortOrder =
    "SELECT pm.id FROM payment_methods pm WHERE pm.sort_order = CASE sales.payment_method WHEN "
    "'cash' THEN 0 WHEN 'card' THEN 1 WHEN 'transfer' THEN 2 ELSE -1 END";

// Replaces the word stored in sales.payment_method with the id of the matching payment method. The
// match goes by key while that column exists, otherwise by sort order.
void step36(sqlite::Connection& db) {
  if (hasColumn(db, "payment_methods", "key")) {
    // A sale whose text matches no key keeps it: payment_method is NOT NULL,
    // and a NULL here would fail this step at every start.
    db.exec(
        "UPDATE sales SET payment_method = COALESCE((SELECT pm.id FROM payment_methods pm WHERE "
        "pm.key = sales.payment_method), payment_method)");
    // Leaves key out of the copied columns, which removes it. This must come after the UPDATE
    // above, which still reads pm.key.
    rebuildTable(db, sameNames("payment_methods",
                               {"id TEXT NOT NULL PRIMARY KEY", "label TEXT NOT NULL",
                                "icon_code INTEGER NOT NULL DEFAULT 59209",
                                "color_value INTEGER NOT NULL DEFAULT 10132110",
                                "requires_evidence INTEGER NOT NULL DEFAULT 0",
                                "is_built_in INTEGER NOT NULL DEFAULT 0",
                                "active INTEGER NOT NULL DEFAULT 1",
                                "sort_order INTEGER NOT NULL DEFAULT 0",
                                "created_at INTEGER NOT NULL DEFAULT " + kNowLower,
                                "updated_at INTEGER NULL"},
                               {"id", "label", "icon_code", "color_value", "requires_evidence",
                                "is_built_in", "active", "sort_order", "created_at",
                                "updated_at"}));
    return;
  }
  // Only the three old words are touched, so a sale that already holds an id keeps it. If several
  // methods share a sort order, the oldest wins, then the smallest id. The EXISTS skips words
  // without a match, for which the subquery would write NULL into a NOT NULL column.
  db.exec("UPDATE sales SET payment_method = (" + kMethodBySortOrder +
          " ORDER BY pm.created_at, pm.id LIMIT 1) WHERE sales.payment_method IN "
          "('cash','card','transfer') AND EXISTS (" +
          kMethodBySortOrder + ")");
}

void step37(sqlite::Connection& db) { addColumnIfMissing(db, "areas", "color_value"); }

void step38(sqlite::Connection& db) {
  // Afterwards a sale line can outlive its product: deleting the product sets product_id to NULL.
  // A copy is made because the foreign key's delete action is part of the table definition.
  rebuildTable(db, sameNames("sale_items",
                             {"id TEXT NOT NULL PRIMARY KEY",
                              "sale_id TEXT NOT NULL REFERENCES sales(id)",
                              "product_id TEXT NULL REFERENCES products(id) ON DELETE SET NULL",
                              "quantity INTEGER NOT NULL", "price REAL NOT NULL",
                              "total REAL NOT NULL", "discount_type TEXT NULL",
                              "discount_value REAL NOT NULL DEFAULT 0.0",
                              "discount_amount REAL NOT NULL DEFAULT 0.0",
                              "returned_quantity INTEGER NOT NULL DEFAULT 0"},
                             {"id", "sale_id", "product_id", "quantity", "price", "total",
                              "discount_type", "discount_value", "discount_amount",
                              "returned_quantity"}));
  // The same change for purchase lines and their ingredient. product_id is not yet part of this
  // layout; step 39 adds it.
  rebuildTable(
      db, sameNames("purchase_items",
                    {"id TEXT NOT NULL PRIMARY KEY",
                     "purchase_id TEXT NOT NULL REFERENCES purchases(id) ON DELETE CASCADE",
                     "ingredient_id TEXT NULL REFERENCES ingredients(id) ON DELETE SET NULL",
                     "quantity REAL NOT NULL", "unitary_price_buy REAL NOT NULL",
                     "total REAL NOT NULL"},
                    {"id", "purchase_id", "ingredient_id", "quantity", "unitary_price_buy",
                     "total"}));
}

void step39(sqlite::Connection& db) { addColumnIfMissing(db, "purchase_items", "product_id"); }

void step40(sqlite::Connection& db) {
  createTableIfMissing(db, "taxes");
  addColumnIfMissing(db, "products", "tax_id");
}

void step41(sqlite::Connection& db) {
  // One reading of the column names serves both loops, because the names dropped and the names
  // added do not overlap.
  const auto names = columnNames(db, "taxes");
  const auto has = [&](const std::string& name) {
    for (const auto& n : names) {
      if (n == name) return true;
    }
    return false;
  };
  // SQLite reports an error when asked to drop a column that does not exist, so each name is
  // checked first.
  for (const char* gone : {"mode", "type", "is_default", "sort_order"}) {
    if (has(gone)) db.exec("ALTER TABLE taxes DROP COLUMN " + std::string(gone));
  }
  // The new columns have neither NOT NULL nor a default, so existing taxes read NULL in them.
  for (const auto& [name, type] : std::array<std::pair<const char*, const char*>, 3>{
           {{"start_date", "INTEGER"}, {"end_date", "INTEGER"}, {"note", "TEXT"}}}) {
    if (!has(name)) {
      db.exec("ALTER TABLE taxes ADD COLUMN " + std::string(name) + " " + type);
    }
  }
}

void step42(sqlite::Connection& db) {
  // Read afresh, since step 41 may just have changed the columns of this table.
  const auto names = columnNames(db, "taxes");
  const auto has = [&](const std::string& name) {
    for (const auto& n : names) {
      if (n == name) return true;
    }
    return false;
  };
  if (!has("icon_code")) db.exec("ALTER TABLE taxes ADD COLUMN icon_code INTEGER");
  if (!has("color_value")) db.exec("ALTER TABLE taxes ADD COLUMN color_value INTEGER");
}

void step43(sqlite::Connection& db) { addColumnIfMissing(db, "sales", "tax_breakdown"); }

void step44(sqlite::Connection& db) {
  createTableIfMissing(db, "product_categories");
  addColumnIfMissing(db, "products", "category_id");
  // Must follow the line that adds category_id, as an index on a missing column fails.
  db.exec("CREATE INDEX IF NOT EXISTS idx_products_category_id ON products (category_id)");
}

void step45(sqlite::Connection& db) {
  if (hasColumn(db, "users", "pin")) db.exec("ALTER TABLE users DROP COLUMN pin");
}

void step46(sqlite::Connection& db) { addColumnIfMissing(db, "cart_items", "notes"); }

void step47(sqlite::Connection& db) {
  addColumnIfMissing(db, "sync_logs", "op_type");
  // Copies only these three words. A row with any other command_type keeps the op_type it had when
  // the column was added or found.
  db.exec(
      "UPDATE sync_logs SET op_type = command_type WHERE command_type IN ('create', 'update', "
      "'delete')");
}

void step48(sqlite::Connection& db) {
  addColumnIfMissing(db, "cart_instances", "selected_customer_id");
  addColumnIfMissing(db, "cart_instances", "selected_customer_name");
}

void step49(sqlite::Connection& db) {
  db.exec("DROP INDEX IF EXISTS idx_cart_items_instance_product");
  addColumnIfMissing(db, "comanda_items", "cart_item_id");
}

// One layout for steps 50 and 51, which differ only in whether code may be NULL. SQLite's UNIQUE
// lets any number of NULLs coexist, so many products can go without a code, whereas the empty
// string could occur only once.
std::vector<std::string> productDefinitions(bool optionalCode) {
  return {"id TEXT NOT NULL",
          "name TEXT NOT NULL",
          optionalCode ? "code TEXT NULL UNIQUE" : "code TEXT NOT NULL UNIQUE",
          "unitary_price_buy REAL NOT NULL DEFAULT 0.0",
          "unitary_price_sell REAL NOT NULL DEFAULT 0.0",
          "stock REAL NOT NULL DEFAULT 0.0",
          "stock_min INTEGER NOT NULL DEFAULT 0",
          "description TEXT NULL",
          "images BLOB NULL",
          "area_id TEXT NULL REFERENCES areas (id) ON DELETE SET NULL",
          "tax_id TEXT NULL REFERENCES taxes (id) ON DELETE SET NULL",
          "category_id TEXT NULL REFERENCES product_categories (id) ON DELETE SET NULL",
          "active INTEGER NOT NULL DEFAULT 1 CHECK (\"active\" IN (0, 1))",
          "created_at INTEGER NOT NULL DEFAULT " + kNowUpper,
          "updated_at INTEGER NULL",
          "PRIMARY KEY (id)"};
}

// The order matters: steps 50 and 51 replace source expressions by index, with code at 2 and stock
// at 5. A column inserted before either would send the conversion to the wrong one.
const std::vector<std::string> kProductColumns = {
    "id",          "name",   "code",    "unitary_price_buy", "unitary_price_sell",
    "stock",       "stock_min", "description", "images",     "area_id",
    "tax_id",      "category_id", "active", "created_at",     "updated_at"};

// Dropping a table drops its indexes too, so these have to be created again after each rebuild of
// products.
void createProductIndexes(sqlite::Connection& db) {
  db.exec("CREATE INDEX IF NOT EXISTS idx_products_category_id ON products (category_id)");
  db.exec("CREATE INDEX IF NOT EXISTS idx_products_area_id ON products (area_id)");
}

void step50(sqlite::Connection& db) {
  repairInterruptedRebuild(db, "products");
  // Step 51 makes codes optional. A file on which it already ran (an earlier
  // attempt that got further) has products without a code, which this
  // rebuild's NOT NULL code would refuse; its stock is real already.
  bool codeOptional = false;
  {
    // The name notnull is quoted because NOTNULL is an SQLite keyword.
    sqlite::Statement code(db,
                           "SELECT \"notnull\" FROM pragma_table_info('products') WHERE name = 'code'");
    // True only if the column exists and is nullable. If no row comes back, the flag stays false
    // and the rebuild goes ahead.
    codeOptional = code.step() && code.columnInt64(0) == 0;
  }  // finalized: an open statement would lock the table against the drop
  // The indexes are not created on this path, but step 51 always follows step 50 and ends by
  // creating them.
  if (codeOptional) return;
  TableRebuild rebuild = sameNames("products", productDefinitions(false), kProductColumns);
  // Index 5 is stock in kProductColumns. A stored 7 is copied as 7.0.
  rebuild.sourceExpressions[5] = "CAST(stock AS REAL)";
  rebuildTable(db, rebuild);
  createProductIndexes(db);
}

void step51(sqlite::Connection& db) {
  repairInterruptedRebuild(db, "products");
  repairInterruptedRebuild(db, "ingredients");
  TableRebuild products = sameNames("products", productDefinitions(true), kProductColumns);
  // Index 2 is code. An empty code becomes NULL, while one such as 'A1' is copied unchanged.
  products.sourceExpressions[2] = "CASE WHEN code = '' THEN NULL ELSE code END";
  rebuildTable(db, products);
  TableRebuild ingredients = sameNames(
      "ingredients",
      {"id TEXT NOT NULL", "name TEXT NOT NULL", "code TEXT NULL UNIQUE",
       "unitary_price_buy REAL NOT NULL", "stock REAL NOT NULL", "stock_min REAL NOT NULL",
       "description TEXT NULL", "images BLOB NULL", "unit TEXT NOT NULL",
       "created_at INTEGER NOT NULL DEFAULT " + kNowUpper, "updated_at INTEGER NULL",
       "PRIMARY KEY (id)"},
      {"id", "name", "code", "unitary_price_buy", "stock", "stock_min", "description", "images",
       "unit", "created_at", "updated_at"});
  // code is at index 2 in the ingredients list as well, so the same conversion applies.
  ingredients.sourceExpressions[2] = "CASE WHEN code = '' THEN NULL ELSE code END";
  rebuildTable(db, ingredients);
  createProductIndexes(db);
}

void step52(sqlite::Connection& db) {
  addColumnIfMissing(db, "working_turns", "initial_tax");
  addColumnIfMissing(db, "working_turns", "tax_amount");
}

void step53(sqlite::Connection& db) {
  createTableIfMissing(db, "working_turn_inventory_snapshots");
}

void step54(sqlite::Connection& db) { addColumnIfMissing(db, "audit_logs", "reason"); }

void step55(sqlite::Connection& db) {
  createTableIfMissing(db, "employee_payroll_config");
  createTableIfMissing(db, "payroll_runs");
  createTableIfMissing(db, "payroll_items");
  addColumnIfMissing(db, "expenses", "paid_to_user_id");
}

void step56(sqlite::Connection& db) { createTableIfMissing(db, "protected_mutation_receipts"); }

// Must stay in ascending order, since later steps build on the tables and columns of earlier ones.
// A file at version 49 runs keys 49 to 56 and skips those below.
constexpr UpgradeStep kSteps[] = {
    {24, step24}, {25, step25}, {26, step26}, {27, step27}, {28, step28}, {29, step29},
    {30, step30}, {31, step31}, {33, step33}, {34, step34}, {35, step35}, {36, step36},
    {37, step37}, {38, step38}, {39, step39}, {40, step40}, {41, step41}, {42, step42},
    {43, step43}, {44, step44}, {45, step45}, {46, step46}, {47, step47}, {48, step48},
    {49, step49}, {50, step50}, {51, step51}, {52, step52}, {53, step53}, {54, step54},
    {55, step55}, {56, step56},
};

}  // namespace

// The span points into a constant array with static storage, so it stays valid for the life of the
// program.
std::span<const UpgradeStep> upgradeSteps() { return kSteps; }

}  // namespace tarvex::migrations
