// SPDX-License-Identifier: MIT
#include "data/daos/snapshot_reads.h"

#include <stdexcept>
#include <string>
#include <string_view>

#include "data/session/database_session.h"
#include "data/sqlite/statement.h"

namespace tarvex {
namespace {

// Pairs a table with the statement that reads it whole. Both views point at string literals, so
// the list can be constexpr. Where a statement has no ORDER BY, SQLite promises no order of its
// rows, and a reader must not rely on one.
struct SnapshotRead {
  std::string_view table;
  std::string_view sql;
};

// Working turns are all there, also those whose opening user is gone.
constexpr SnapshotRead kSnapshotReads[] = {
    {"areas", "SELECT * FROM areas ORDER BY created_at DESC"},
    {"products", "SELECT * FROM products ORDER BY created_at DESC"},
    {"currencies", "SELECT * FROM currencies"},
    {"ingredients", "SELECT * FROM ingredients ORDER BY created_at DESC"},
    {"users", "SELECT * FROM users ORDER BY created_at DESC"},
    {"sales", "SELECT * FROM sales ORDER BY created_at DESC"},
    {"sale_items", "SELECT * FROM sale_items"},
    {"working_turns", "SELECT * FROM working_turns ORDER BY start_time DESC"},
    {"customers", "SELECT * FROM customers ORDER BY created_at DESC"},
    {"suppliers", "SELECT * FROM suppliers ORDER BY created_at DESC"},
    {"expenses", "SELECT * FROM expenses ORDER BY created_at DESC"},
    {"purchases", "SELECT * FROM purchases ORDER BY created_at DESC"},
    {"purchase_items", "SELECT * FROM purchase_items"},
    {"sale_returns", "SELECT * FROM sale_returns ORDER BY created_at DESC"},
    {"sale_return_items", "SELECT * FROM sale_return_items"},
    {"stock_movements", "SELECT * FROM stock_movements"},
    {"mermas", "SELECT * FROM mermas ORDER BY created_at DESC, id DESC"},
    {"app_settings", "SELECT key, value FROM app_settings ORDER BY key"},
    {"pre_sales", "SELECT * FROM pre_sales"},
    {"cart_instances", "SELECT * FROM cart_instances"},
    {"comandas", "SELECT * FROM comandas"},
    {"comanda_items", "SELECT * FROM comanda_items"},
    {"cart_items", "SELECT * FROM cart_items"},
    {"product_ingredients", "SELECT * FROM product_ingredients"},
    {"user_areas", "SELECT * FROM user_areas"},
    // The newest first; the limit is bound (-1: none).
    {"audit_logs", "SELECT * FROM audit_logs ORDER BY created_at DESC, id DESC LIMIT ?"},
    {"exchange_rates", "SELECT * FROM exchange_rates ORDER BY created_at DESC, rowid DESC"},
    {"expense_categories", "SELECT * FROM expense_categories ORDER BY name ASC"},
    {"product_categories", "SELECT * FROM product_categories ORDER BY name ASC"},
    {"fixed_expenses", "SELECT * FROM fixed_expenses ORDER BY created_at DESC"},
    {"taxes", "SELECT * FROM taxes ORDER BY name ASC"},
    {"payment_methods", "SELECT * FROM payment_methods ORDER BY sort_order"},
};

}  // namespace

// Finds the table's entry by name and prepares a new statement for it on the session's connection.
// The caller owns the statement and steps it, so it has to be released before that connection
// closes.
std::unique_ptr<sqlite::Statement> openSnapshotRead(DatabaseSession& session, const TableInfo& table,
                                                    std::optional<std::int64_t> auditLogLimit) {
  for (const SnapshotRead& read : kSnapshotReads) {
    // An exact comparison: an entry's name must be spelled as `sqlName` gives it.
    if (read.table != table.sqlName) continue;
    auto statement = std::make_unique<sqlite::Statement>(session.connection(), read.sql);
    // The one statement in the list with a placeholder, so the limit has no effect on other
    // tables. Left unbound it would be null, which SQLite rejects as a LIMIT; -1 lifts the cap.
    if (read.table == "audit_logs") statement->bind(1, auditLogLimit.value_or(-1));
    return statement;
  }
  // A table without an entry stops here with an error instead of passing for an empty one, so a
  // new table needs its line in the list above.
  throw std::invalid_argument("No snapshot reads the table " + std::string(table.sqlName));
}

}  // namespace tarvex
