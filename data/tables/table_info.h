// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

#include "data/validation/column_rule.h"

namespace tarvex {

/// How a column is stored and what its row field holds (see data/tables/README.md).
enum class ColumnKind {
  text,
  integer,
  real,
  boolean,
  dateTime,
  blob,
  enumeration,
  taxBreakdown,
  images,
};

/// @brief The SQL side of one declared column. Generated, one constant per column.
struct ColumnInfo {
  std::string_view sqlName;
  std::string_view fieldName;
  ColumnKind kind = ColumnKind::text;
  bool nullable = false;
  /// The default exactly as written after DEFAULT ("1", "'$'", "(CAST(...))"); empty for none.
  std::string_view sqlDefault;
  /// The constraint text written after the default, boolean CHECK included; empty for none.
  std::string_view constraint;
  /// The writer gives a new generateUuid() text when an insert leaves the column absent.
  bool clientDefaultUuid = false;
  bool autoIncrement = false;
  /// The whole column definition of the CREATE statement.
  std::string_view definition;
  /// A secret (users.password): left out of text forms, and its value never
  /// shows in the SQL of an error.
  bool secret = false;
  /// A time column whose table default is the moment of the insert ("now").
  bool defaultsToNow = false;

  bool hasSqlDefault() const noexcept { return !sqlDefault.empty(); }
  bool converted() const noexcept {
    return kind == ColumnKind::enumeration || kind == ColumnKind::taxBreakdown || kind == ColumnKind::images;
  }
};

/// @brief Everything declared about one table. Generated, one constant per table.
struct TableInfo {
  std::string_view sqlName;         ///< "sale_items"
  std::string_view rowTypeName;     ///< "SaleItem"
  std::string_view companionName;   ///< "SaleItemsCompanion"; empty when rows are written whole only
  std::string_view descriptionName; ///< "SaleItemsTable"
  std::string_view getterName;      ///< "saleItems"
  std::span<const ColumnInfo> columns;
  std::span<const ColumnRule> rules;  ///< the write rules, parallel to columns
  std::span<const std::size_t> primaryKey;  ///< indexes into columns; empty with an auto-increment key
  /// The column definitions and key clause: what goes between the parentheses of CREATE.
  std::string_view createBody;
  /// Whether the value set carries the `rowid` entry (every table without an integer key).
  bool hasRowid = true;

  /// Index of a column by SQL name, or -1.
  int columnIndex(std::string_view name) const noexcept {
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (columns[i].sqlName == name) return static_cast<int>(i);
    }
    return -1;
  }
};

}  // namespace tarvex
