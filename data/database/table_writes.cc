// SPDX-License-Identifier: MIT
#include "data/database/table_writes.h"

#include <stdexcept>
#include <vector>

#include "core/utils/uuid.h"
#include "data/database/database_session.h"
#include "data/sqlite/exception.h"
#include "data/validation/write_validation.h"

namespace tarvex {
namespace {

// Turns a table description and a list of column assignments into INSERT, UPDATE and DELETE
// statements and runs them. Plain values become `?` and are collected in args in the order of
// their placeholders; expressions are pasted into the SQL as they are. insertRow(), replaceRow()
// and updateRows() share runWrite() for errors. None of them calls checkIntegrity() or
// addClientDefaults(), so a caller that wants those must run them first, on the same values.
std::string quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

// Returns a pointer into `values`, or null when the column is not given; inserting into `values`
// can make that pointer invalid. A column given as null still counts as given.
const ColumnAssignment* findGiven(const ColumnValues& values, std::size_t column) {
  for (const ColumnAssignment& assignment : values) {
    if (assignment.column == column) return &assignment;
  }
  return nullptr;
}

bool isKey(const TableInfo& table, std::size_t column) {
  for (std::size_t key : table.primaryKey) {
    if (key == column) return true;
  }
  return false;
}

// "col = ?" or "col = <expression>", collecting the bound values.
void appendAssignment(std::string& sql, std::vector<sqlite::SqlValue>& args, const TableInfo& table,
                      const ColumnAssignment& assignment) {
  sql += quoted(table.columns[assignment.column].sqlName);
  sql += " = ";
  if (assignment.isExpression()) {
    sql += assignment.expression;
  } else {
    sql += '?';
    args.push_back(assignment.value);
  }
}

// Runs a write. When it gives a secret column, a failure names the statement
// with its placeholders only: the expanded SQL would carry the secret into
// every log line and error report that shows the error.
int runWrite(sqlite::Statement& statement, const std::string& sql, const TableInfo& table,
             const ColumnValues& values) {
  try {
    return statement.run();
  } catch (const sqlite::Exception& error) {
    for (const ColumnAssignment& assignment : values) {
      // One secret column among the assignments is enough, whichever column the failure is about.
      if (table.columns[assignment.column].secret) {
        throw sqlite::Exception(error.message(), error.code(), error.extendedCode(), sql);
      }
    }
    throw;
  }
}

}  // namespace

void checkIntegrity(const TableInfo& table, const ColumnValues& values, bool inserting,
                    const std::function<std::string()>& valuesText) {
  ensureWritable(
      table.rules,
      [&](std::string_view sqlName) -> std::optional<GivenValue> {
        const int index = table.columnIndex(sqlName);
        if (index < 0) return std::nullopt;
        const ColumnAssignment* given = findGiven(values, static_cast<std::size_t>(index));
        if (given == nullptr) return std::nullopt;
        // Tested before the value: an expression assignment still has a value member, such as the
        // nullptr in replaceRow()'s fallback, and would otherwise be judged as null.
        if (given->isExpression()) return GivenValue::expression();
        if (sqlite::isNull(given->value)) return GivenValue::null();
        if (const auto* text = std::get_if<std::string>(&given->value)) return GivenValue::ofText(*text);
        return GivenValue::other();
      },
      inserting, valuesText);
}

void addClientDefaults(const TableInfo& table, ColumnValues& values) {
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    if (!table.columns[i].clientDefaultUuid || findGiven(values, i) != nullptr) continue;
    // Keep column order: insert before the first later column.
    auto at = values.begin();
    while (at != values.end() && at->column < i) ++at;
    // With columns 0 and 2 given and a UUID default on column 1, `at` stops at column 2 and the
    // new entry goes between them. The result is in column order only if `values` arrived that
    // way.
    values.insert(at, ColumnAssignment{i, generateUuid(), {}});
  }
}

std::int64_t insertRow(DatabaseSession& session, const TableInfo& table, const ColumnValues& values,
                       InsertMode mode) {
  std::string sql = mode == InsertMode::ignoreConflict ? "INSERT OR IGNORE INTO " : "INSERT INTO ";
  sql += quoted(table.sqlName);
  std::vector<sqlite::SqlValue> args;
  // SQLite does not accept an empty column list, so a row without assignments uses DEFAULT VALUES.
  if (values.empty()) {
    sql += " DEFAULT VALUES";
  } else {
    std::string names;
    std::string placeholders;
    for (const ColumnAssignment& assignment : values) {
      if (!names.empty()) {
        names += ", ";
        placeholders += ", ";
      }
      names += quoted(table.columns[assignment.column].sqlName);
      if (assignment.isExpression()) {
        placeholders += assignment.expression;
      } else {
        placeholders += '?';
        args.push_back(assignment.value);
      }
    }
    sql += " (" + names + ") VALUES (" + placeholders + ")";
  }
  // Given id and name with id as the key, this adds `ON CONFLICT("id") DO UPDATE SET "name" =
  // excluded."name"`. Columns not given keep their stored values, and a row made of key columns
  // only becomes DO NOTHING.
  if (mode == InsertMode::updateOnConflict) {
    std::string target;
    for (std::size_t key : table.primaryKey) {
      if (!target.empty()) target += ", ";
      target += quoted(table.columns[key].sqlName);
    }
    std::string updates;
    for (const ColumnAssignment& assignment : values) {
      if (isKey(table, assignment.column)) continue;
      if (!updates.empty()) updates += ", ";
      const std::string name = quoted(table.columns[assignment.column].sqlName);
      updates += name + " = excluded." + name;
    }
    sql += " ON CONFLICT(" + target + ")" + (updates.empty() ? " DO NOTHING" : " DO UPDATE SET " + updates);
  }
  sqlite::Statement& statement = session.prepare(sql);
  statement.bindAll(args);
  runWrite(statement, sql, table, values);
  // An ignored insert leaves the connection's last rowid at that of an earlier insert, so
  // changes() decides first and 0 reports that nothing was written. Both are connection-wide, so
  // no other write may come in between.
  const bool inserted = session.connection().changes() > 0;
  statement.tryReset();
  return inserted ? session.connection().lastInsertRowid() : 0;
}

bool replaceRow(DatabaseSession& session, const TableInfo& table, const ColumnValues& values) {
  std::string sql = "UPDATE " + quoted(table.sqlName) + " SET ";
  std::vector<sqlite::SqlValue> args;
  bool first = true;
  for (std::size_t i = 0; i < table.columns.size(); ++i) {
    if (isKey(table, i)) continue;
    const ColumnAssignment* given = findGiven(values, i);
    // Declared outside the `if` because `given` may point to it until appendAssignment() has run.
    ColumnAssignment fallback;
    if (given == nullptr) {
      // An absent column with an SQL default is written as that default.
      if (!table.columns[i].hasSqlDefault()) continue;
      fallback = ColumnAssignment{i, nullptr, std::string(table.columns[i].sqlDefault)};
      given = &fallback;
    }
    if (!first) sql += ", ";
    first = false;
    appendAssignment(sql, args, table, *given);
  }
  // `first` is still true when no column was added, for example when only key columns are given
  // and the others have no SQL default.
  if (first) return false;  // nothing to write
  sql += " WHERE ";
  for (std::size_t k = 0; k < table.primaryKey.size(); ++k) {
    const std::size_t key = table.primaryKey[k];
    const ColumnAssignment* given = findGiven(values, key);
    // The key has to be a plain value, since it is bound to find the row. Its args go in after
    // those of the SET part, matching the order of the placeholders.
    if (given == nullptr || given->isExpression()) {
      throw std::invalid_argument("A replace of " + std::string(table.sqlName) + " needs its key " +
                                  std::string(table.columns[key].fieldName));
    }
    if (k > 0) sql += " AND ";
    sql += quoted(table.columns[key].sqlName) + " = ?";
    args.push_back(given->value);
  }
  sqlite::Statement& statement = session.prepare(sql);
  statement.bindAll(args);
  const int changed = runWrite(statement, sql, table, values);
  statement.tryReset();
  return changed > 0;
}

int updateRows(DatabaseSession& session, const TableInfo& table, const ColumnValues& values, std::string_view where,
               std::span<const sqlite::SqlValue> whereArgs) {
  if (values.empty()) return 0;
  std::string sql = "UPDATE " + quoted(table.sqlName) + " SET ";
  std::vector<sqlite::SqlValue> args;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i > 0) sql += ", ";
    appendAssignment(sql, args, table, values[i]);
  }
  if (!where.empty()) {
    sql += " WHERE ";
    sql += where;
  }
  // The WHERE arguments follow the SET ones, so `where` needs plain `?` marks: `?1` would mean the
  // first bound SET value and not the first of whereArgs.
  args.insert(args.end(), whereArgs.begin(), whereArgs.end());
  sqlite::Statement& statement = session.prepare(sql);
  statement.bindAll(args);
  const int changed = runWrite(statement, sql, table, values);
  statement.tryReset();
  return changed;
}

int deleteRows(DatabaseSession& session, const TableInfo& table, std::string_view where,
               std::span<const sqlite::SqlValue> whereArgs) {
  std::string sql = "DELETE FROM " + quoted(table.sqlName);
  // An empty `where` adds no clause, so all rows of the table are deleted; updateRows() likewise
  // changes all rows then.
  if (!where.empty()) {
    sql += " WHERE ";
    sql += where;
  }
  return session.execute(sql, whereArgs);
}

}  // namespace tarvex
