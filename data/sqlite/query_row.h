// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/sqlite/result_columns.h"
#include "data/sqlite/sql_value.h"

namespace tarvex::sqlite {

class Statement;

/// @brief One result row, copied out of the statement: column name to cell.
///
/// Rows of one result share their column names (ResultColumns). A value type: safe to hand
/// from the worker to the main thread.
class QueryRow {
 public:
  QueryRow() = default;
  QueryRow(std::shared_ptr<const ResultColumns> columns, std::vector<SqlValue> values)
      : columns_(std::move(columns)), values_(std::move(values)) {}
  /// A row of its own names (a row made by hand).
  QueryRow(const std::shared_ptr<const std::vector<std::string>>& names, std::vector<SqlValue> values)
      : QueryRow(names ? std::make_shared<const ResultColumns>(*names) : nullptr, std::move(values)) {}

  /// The cell under that column name, or nullptr when the result has no such column.
  const SqlValue* find(std::string_view name) const noexcept;
  /// The cell under "qualifier.name" (just `name` when the qualifier is
  /// empty), looked for at `hint` first; a hit moves `hint` past it, so a
  /// reader taking the columns in result order finds each at once.
  const SqlValue* find(std::string_view qualifier, std::string_view name, std::size_t& hint) const noexcept;
  /// @throw std::out_of_range when there is no such column.
  const SqlValue& at(std::string_view name) const;
  const SqlValue& at(std::size_t index) const { return values_.at(index); }

  std::size_t size() const noexcept { return values_.size(); }
  const std::vector<std::string>& names() const;
  const std::vector<SqlValue>& values() const noexcept { return values_; }

  /// Every row of a statement run to its end.
  static std::vector<QueryRow> readAll(Statement& statement);

 private:
  std::shared_ptr<const ResultColumns> columns_;
  std::vector<SqlValue> values_;
};

}  // namespace tarvex::sqlite
