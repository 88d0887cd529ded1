// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarvex {
struct TableInfo;
namespace sqlite {
class Connection;
}
}  // namespace tarvex

namespace tarvex::migrations {

/// @brief Schema look-ups and changes shared by the upgrade steps, the legacy
/// wipe and the open-time maintenance. Every change checks before it acts, so
/// each can run again over a file in which an earlier attempt stopped.
/// All functions throw the connection's exception on an SQL error.

bool tableExists(sqlite::Connection& db, std::string_view name);
/// The column names of `table` in column order ("PRAGMA table_info").
std::vector<std::string> columnNames(sqlite::Connection& db, std::string_view table);
bool hasColumn(sqlite::Connection& db, std::string_view table, std::string_view column);

/// "CREATE TABLE IF NOT EXISTS <name> (<columns>, <key>)" from the table's declaration.
std::string createTableStatement(const TableInfo& table);
/// The declaration of a table of the current schema; throws std::logic_error for an unknown name.
const TableInfo& currentTable(std::string_view name);

void createTable(sqlite::Connection& db, const TableInfo& table);
void createTableIfMissing(sqlite::Connection& db, std::string_view table);
/// "ALTER TABLE … ADD COLUMN" with the column's current definition, when the column is missing.
void addColumnIfMissing(sqlite::Connection& db, std::string_view table, std::string_view column);

/// Settles a rebuild of `name` that stopped half-way: a left-over `<name>_new`
/// is dropped while `<name>` still exists, and takes its place when it is gone.
void repairInterruptedRebuild(sqlite::Connection& db, std::string_view name);

/// @brief One table rebuilt through `<table>_new`: the new column definitions,
/// the target columns of the copy and the select list that fills them.
struct TableRebuild {
  std::string table;
  std::vector<std::string> columnDefinitions;
  std::vector<std::string> targetColumns;
  /// One expression per target column, evaluated over the old table.
  std::vector<std::string> sourceExpressions;
  /// Joins or conditions after "FROM <table>"; empty for a plain copy.
  std::string fromSuffix;
};

/// Rebuilds one table: repairs a left-over intermediate table, then creates
/// `<table>_new`, copies, drops the old table and renames, all inside one
/// savepoint, so a failure at any point leaves the old table as it was.
/// Foreign-key enforcement must already be off (it cannot change inside a
/// transaction); the caller switches it.
void rebuildTable(sqlite::Connection& db, const TableRebuild& rebuild);

}  // namespace tarvex::migrations
