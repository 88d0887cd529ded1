// SPDX-License-Identifier: MIT
#include "data/database/migrations/schema_ops.h"

#include <algorithm>
#include <stdexcept>

#include "data/sqlite/connection.h"
#include "data/sqlite/statement.h"
#include "data/sqlite/transaction.h"
#include "data/tables/all_tables.h"
#include "data/tables/table_info.h"

namespace tarvex::migrations {
namespace {

// Reads and changes the schema of a SQLite file in steps that may run again over a partly changed
// one. Look-ups query the file at each call, so they see what earlier statements on the connection
// did. Changes made by table name take their SQL from the declared tables, and a name without a
// declaration throws. A table rebuild goes through a copy whose "_new" suffix must be the same in
// rebuildTable and repairInterruptedRebuild.
std::string joined(const std::vector<std::string>& parts) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += ", ";
    out += parts[i];
  }
  return out;
}

}  // namespace

// The type filter keeps an index or view of that name from counting, and the comparison is
// case-sensitive, so pass the name as it was created.
bool tableExists(sqlite::Connection& db, std::string_view name) {
  sqlite::Statement query(db, "SELECT name FROM sqlite_master WHERE type = ? AND name = ?");
  query.bind(1, std::string_view("table"));
  query.bind(2, name);
  return query.step();
}

// An unknown table gives an empty list rather than an error, which makes hasColumn answer false
// for it.
std::vector<std::string> columnNames(sqlite::Connection& db, std::string_view table) {
  // PRAGMA arguments cannot be bound; the table-valued form takes the name as a value.
  sqlite::Statement query(db, "SELECT name FROM pragma_table_info(?) ORDER BY cid");
  query.bind(1, table);
  std::vector<std::string> names;
  while (query.step()) names.push_back(query.columnText(0));
  return names;
}

bool hasColumn(sqlite::Connection& db, std::string_view table, std::string_view column) {
  const auto names = columnNames(db, table);
  return std::find(names.begin(), names.end(), column) != names.end();
}

std::string createTableStatement(const TableInfo& table) {
  return "CREATE TABLE IF NOT EXISTS \"" + std::string(table.sqlName) + "\" (" +
         std::string(table.createBody) + ")";
}

const TableInfo& currentTable(std::string_view name) {
  const TableInfo* table = findTableInfo(name);
  if (table == nullptr) {
    throw std::logic_error("no declaration for table " + std::string(name));
  }
  return *table;
}

void createTable(sqlite::Connection& db, const TableInfo& table) {
  db.exec(createTableStatement(table));
}

void createTableIfMissing(sqlite::Connection& db, std::string_view table) {
  if (!tableExists(db, table)) createTable(db, currentTable(table));
}

// The declaration is consulted before the file, so an undeclared column throws even where the file
// already has it.
void addColumnIfMissing(sqlite::Connection& db, std::string_view table, std::string_view column) {
  const TableInfo& info = currentTable(table);
  const int index = info.columnIndex(column);
  if (index < 0) {
    throw std::logic_error("table " + std::string(table) + " declares no column " +
                           std::string(column));
  }
  if (hasColumn(db, table, column)) return;
  db.exec("ALTER TABLE " + std::string(table) + " ADD COLUMN " +
          std::string(info.columns[static_cast<std::size_t>(index)].definition) + ";");
}

// The table's presence alone tells how far the rebuild got, because the drop comes after the copy.
// With both t and t_new present, t_new goes; with only t_new, it becomes t.
void repairInterruptedRebuild(sqlite::Connection& db, std::string_view name) {
  const std::string table(name);
  const std::string copy = table + "_new";
  if (!tableExists(db, copy)) return;
  if (tableExists(db, table)) {
    // The old table is intact: the copy may be partial, so it is discarded.
    db.exec("DROP TABLE " + copy);
  } else {
    // The old table was dropped after a complete copy: the copy becomes the table.
    db.exec("ALTER TABLE " + copy + " RENAME TO " + table);
  }
}

void rebuildTable(sqlite::Connection& db, const TableRebuild& rebuild) {
  // Checked before the savepoint opens, so a mismatch changes nothing.
  if (rebuild.targetColumns.size() != rebuild.sourceExpressions.size()) {
    throw std::logic_error("rebuild of " + rebuild.table + ": columns and values differ in number");
  }
  const std::string copy = rebuild.table + "_new";
  sqlite::Savepoint savepoint(db, "rebuild_" + rebuild.table);
  // Must come before the CREATE below, which has no IF NOT EXISTS and would fail on a left-over
  // copy.
  repairInterruptedRebuild(db, rebuild.table);
  db.exec("CREATE TABLE " + copy + " (" + joined(rebuild.columnDefinitions) + ")");
  // Targets {id, label} with sources {id, name} on table t give "INSERT INTO t_new (id, label)
  // SELECT id, name FROM t"; values pair with columns by position.
  std::string insert = "INSERT INTO " + copy + " (" + joined(rebuild.targetColumns) + ") SELECT " +
                       joined(rebuild.sourceExpressions) + " FROM " + rebuild.table;
  if (!rebuild.fromSuffix.empty()) insert += " " + rebuild.fromSuffix;
  db.exec(insert);
  // Frees the name for the rename. SQLite drops the table's indexes and triggers with it, so a
  // caller that needs them must create them again.
  db.exec("DROP TABLE " + rebuild.table);
  db.exec("ALTER TABLE " + copy + " RENAME TO " + rebuild.table);
  savepoint.release();
}

}  // namespace tarvex::migrations
