// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "data/sqlite/sql_value.h"

namespace tarvex {

/// @brief One column a write gives: a plain value, or an SQL expression
/// written verbatim (a default expression, "stock - 1").
struct ColumnAssignment {
  std::size_t column = 0;  ///< index into the table's columns
  sqlite::SqlValue value;
  std::string expression;  ///< non-empty: the SQL expression, `value` unused

  bool isExpression() const noexcept { return !expression.empty(); }
};

enum class InsertMode {
  plain,             ///< fails on any constraint conflict
  ignoreConflict,    ///< a conflict inserts nothing and is no error
  updateOnConflict,  ///< a key conflict updates that row with the given non-key columns
};

/// The given columns of a write, in column order, converted to SQL values.
using ColumnValues = std::vector<ColumnAssignment>;

/// @brief A value for a column the database keeps of its own beside a table's
/// declared ones (added by its maintenance; on no wire and in no backup).
struct OwnColumnValue {
  std::string_view sqlName;
  sqlite::SqlValue value;
};

}  // namespace tarvex
