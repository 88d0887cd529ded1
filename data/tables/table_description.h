// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/tables/table_info.h"

namespace tarvex {

class AppDatabase;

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
/// belongs to and an optional alias. The database holds one per table (no
/// alias); copies under an alias ("excluded") live as long as their statement.
class TableDescription {
 public:
  TableDescription(AppDatabase* database, const TableInfo& info, std::string alias = {});

  const TableInfo& info() const noexcept { return *info_; }
  AppDatabase* attachedDatabase() const noexcept { return database_; }
  std::string_view actualTableName() const noexcept { return info_->sqlName; }
  /// The alias when there is one, else the SQL table name.
  std::string_view aliasedName() const noexcept { return alias_.empty() ? info_->sqlName : alias_; }

  /// The column objects in column order: a new list of the same objects on every call.
  std::vector<const Column*> columns() const;
  /// The key columns (empty for an auto-increment key).
  std::vector<const Column*> primaryKey() const;
  /// "CREATE TABLE IF NOT EXISTS \"<aliased name>\" (...);"
  std::string createStatement() const;

 private:
  AppDatabase* database_;
  const TableInfo* info_;
  std::string alias_;
  std::vector<Column> columns_;
};

}  // namespace tarvex
