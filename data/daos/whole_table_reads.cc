// SPDX-License-Identifier: MIT
#include "data/daos/whole_table_reads.h"

#include <stdexcept>

#include "data/daos/steps/sql_conditions.h"
#include "data/sqlite/statement.h"

namespace tarvex {
namespace {

// Builds SELECT and DELETE text from a table's declaration and runs it on the caller's session.
// Table and column names are spliced in as quoted identifiers, while condition values travel as
// bound arguments. Reads by columns go through selectOf, and both it and the delete take their
// conditions from columnConditionsOf, so an undeclared column throws before any SQL runs.
std::string quotedTableName(const TableInfo& table) { return "\"" + std::string(table.sqlName) + "\""; }

// `"column" = ?` for each condition, every column checked against the declaration.
SqlConditions columnConditionsOf(const TableInfo& table, const std::vector<ColumnIs>& where) {
  SqlConditions conditions;
  for (const ColumnIs& condition : where) {
    // SQLite may read a double-quoted name that matches no column as a string literal, so without
    // this check a misspelt column could compare text instead of failing.
    if (table.columnIndex(condition.column) < 0) {
      throw std::invalid_argument("The table " + std::string(table.sqlName) + " has no column " +
                                  std::string(condition.column));
    }
    // A null value matches no row, because = is never true for NULL in SQL.
    conditions.add("\"" + std::string(condition.column) + "\" = ?", {condition.value});
  }
  return conditions;
}

BoundStatement selectOf(const TableInfo& table, std::string_view columns, const RowsWhere& rows) {
  // ORDER BY must precede LIMIT: inserted order with limit 5 gives " ORDER BY rowid LIMIT 5".
  std::string tail;
  if (rows.order == RowOrder::inserted) tail += " ORDER BY rowid";
  if (rows.limit) tail += " LIMIT " + std::to_string(*rows.limit);
  return columnConditionsOf(table, rows.where)
      .bound("SELECT " + std::string(columns) + " FROM " + quotedTableName(table), tail);
}

}  // namespace

bool rowExistsOn(DatabaseSession& session, const TableInfo& table, const std::string& id) {
  const sqlite::SqlValue key[] = {id};
  return !session.select("SELECT 1 FROM " + quotedTableName(table) + " WHERE id = ?", key).empty();
}

std::vector<sqlite::QueryRow> selectRowsOn(DatabaseSession& session, const TableInfo& table, const RowsWhere& rows) {
  const BoundStatement read = selectOf(table, "*", rows);
  return session.select(read.sql, read.args);
}

std::vector<sqlite::QueryRow> selectRowsNamedLikeOn(DatabaseSession& session, const TableInfo& table,
                                                    const std::string& pattern, std::int64_t limit) {
  const sqlite::SqlValue args[] = {pattern, limit};
  // Only the column is lower-cased here; the pattern is bound as given, with its wildcards and
  // escapes already in place.
  return session.select("SELECT * FROM " + quotedTableName(table) +
                            " WHERE lower(name) LIKE ? ESCAPE '\\' ORDER BY created_at DESC LIMIT ?",
                        args);
}

std::vector<std::string> idsWhereOn(DatabaseSession& session, const TableInfo& table, const RowsWhere& rows) {
  const BoundStatement read = selectOf(table, "id", rows);
  sqlite::Statement& statement = session.prepare(read.sql);
  const sqlite::UnbindOnExit unbind(statement);
  statement.bindAll(read.args);
  // Each id is copied out, since the next step invalidates the column's text view.
  std::vector<std::string> ids;
  while (statement.step()) ids.emplace_back(statement.columnTextView(0));
  return ids;
}

// With no conditions this empties the whole table.
int deleteRowsWhereOn(DatabaseSession& session, const TableInfo& table, const std::vector<ColumnIs>& where) {
  const BoundStatement remove = columnConditionsOf(table, where).bound("DELETE FROM " + quotedTableName(table));
  return session.execute(remove.sql, remove.args);
}

}  // namespace tarvex
