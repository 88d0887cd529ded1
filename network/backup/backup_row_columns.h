// SPDX-License-Identifier: MIT
#pragma once
// A backup row checked column by column against its table's declaration:
// every column the row states holds a value of the column's kind, as the
// apply would store it unchanged. A fraction in an integer column, a time
// that does not read, an enumeration text that names no member or a null
// where the column holds none would otherwise be stored truncated, as the
// import's time, as a fallback member or as the column's default.
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/values/value_type.h"
#include "data/tables/table_info.h"

namespace tarvex::backup_row_columns {

/// A row value the column cannot hold; the text names the column, for the log.
class ColumnRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// @throw ColumnRefused for a column the row states with a value of another
///        kind, with null where the column holds none or with a text outside
///        its column's length bounds, or a text column required on insert
///        that it leaves out (any other column left out takes the apply's
///        default).
void check(const TableInfo& table, const Json& row);

/// True when the enumeration column's stored names are known here. Every
/// enumeration column of a table a backup carries has them.
bool knowsEnumeration(const TableInfo& table, const ColumnInfo& column);

/// True for a name of a user's module.
bool isModuleName(std::string_view name);

}  // namespace tarvex::backup_row_columns
