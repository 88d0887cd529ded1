// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/async/task.h"
#include "data/session/job_runner.h"
#include "data/sqlite/query_row.h"
#include "data/sqlite/sql_value.h"
#include "data/tables/column_values.h"
#include "data/tables/table_info.h"

namespace tarvex {

/// @brief One column of a table description, qualified by the description's
/// aliased name.
struct Column {
  const ColumnInfo* info = nullptr;
  std::string tableName;  ///< the aliased name of the description it belongs to

  std::string_view name() const noexcept { return info->sqlName; }
  /// "\"table\".\"column\"", for SQL that names several tables.
  std::string qualifiedName() const;
};

/// @brief A table as the database sees it: declaration plus the database it
/// belongs to (seen as the runner of its jobs) and an optional alias. The database holds one per table (no
/// alias); copies under an alias ("excluded") live as long as their statement.
class TableDescription {
 public:
  TableDescription(JobRunner* database, const TableInfo& info, std::string alias = {});

  const TableInfo& info() const noexcept { return *info_; }
  JobRunner* attachedDatabase() const noexcept { return database_; }
  std::string_view actualTableName() const noexcept { return info_->sqlName; }
  /// The alias when there is one, else the SQL table name.
  std::string_view aliasedName() const noexcept { return alias_.empty() ? info_->sqlName : alias_; }

  /// The column objects in column order: a new list of the same objects on every call.
  std::vector<const Column*> columns() const;
  /// The key columns (empty for an auto-increment key).
  std::vector<const Column*> primaryKey() const;
  /// "CREATE TABLE IF NOT EXISTS \"<aliased name>\" (...);"
  std::string createStatement() const;

  // Statements on the table, run by the database's worker. The checked
  // writes run the integrity check first (on this thread) and give a failed
  // task without running any SQL when it refuses; `valuesText` names the
  // values in the refusal. Each write announces the table once committed.

  /// Insert: checked as inserting, client defaults filled in. The new row id.
  Task<std::int64_t> insertChecked(ColumnValues values, InsertMode mode,
                                   const std::function<std::string()>& valuesText) const;
  /// Replace of the row with the values' key (checked as inserting).
  Task<bool> replaceChecked(ColumnValues values, const std::function<std::string()>& valuesText) const;
  /// Update of the given columns on the rows matching `where` (checked as not inserting).
  Task<int> updateChecked(ColumnValues values, std::string where, std::vector<sqlite::SqlValue> whereArgs,
                          const std::function<std::string()>& valuesText) const;
  Task<int> deleteWhere(std::string where, std::vector<sqlite::SqlValue> whereArgs = {}) const;
  /// SELECT of every column; `where` and `orderBy` are SQL with "?" placeholders.
  Task<std::vector<sqlite::QueryRow>> selectWhere(std::string where = {}, std::vector<sqlite::SqlValue> whereArgs = {},
                                                 std::string orderBy = {}, std::optional<int> limit = {}) const;

 private:
  JobRunner* database_;
  const TableInfo* info_;
  std::string alias_;
  std::vector<Column> columns_;
};

}  // namespace tarvex
