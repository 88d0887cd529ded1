// SPDX-License-Identifier: MIT
#include "data/sqlite/query_row.h"

#include <stdexcept>

#include "data/sqlite/statement.h"

namespace tarvex::sqlite {

// Copies rows out of a statement and finds their cells by column name. readAll() gives all rows of
// one result the same names object, and a name's index there is also its cell's index in the row.
// A lookup scans the names in order; a miss is nullptr from find() and an exception from at().
const SqlValue* QueryRow::find(std::string_view name) const noexcept {
  std::size_t from = 0;
  return find({}, name, from);
}

namespace {

// The size test runs first and keeps column[qualifier.size()] in range. "t.id" matches "t" and
// "id": 4 == 1 + 1 + 2.
bool isNamed(std::string_view column, std::string_view qualifier, std::string_view name) noexcept {
  if (qualifier.empty()) return column == name;
  return column.size() == qualifier.size() + 1 + name.size() && column.starts_with(qualifier) &&
         column[qualifier.size()] == '.' && column.ends_with(name);
}

}  // namespace

const SqlValue* QueryRow::find(std::string_view qualifier, std::string_view name, std::size_t& hint) const noexcept {
  if (!columns_) return nullptr;
  const std::vector<std::string>& names = columns_->names;
  const std::size_t count = names.size();
  // With a repeated name only the first column of that name counts: look
  // from the start.
  const std::size_t start = columns_->repeatsAName || hint >= count ? 0 : hint;
  for (std::size_t step = 0; step < count; ++step) {
    // Wraps round, so a stale hint costs time but misses nothing: with 3 columns and hint 2 the
    // order is 2, 0, 1.
    const std::size_t i = (start + step) % count;
    if (isNamed(names[i], qualifier, name)) {
      hint = i + 1;
      return &values_[i];
    }
  }
  return nullptr;
}

const SqlValue& QueryRow::at(std::string_view name) const {
  if (const SqlValue* value = find(name)) return *value;
  throw std::out_of_range("No column named " + std::string(name) + " in the result");
}

const std::vector<std::string>& QueryRow::names() const {
  static const std::vector<std::string> none;
  return columns_ ? columns_->names : none;
}

std::vector<QueryRow> QueryRow::readAll(Statement& statement) {
  std::vector<QueryRow> rows;
  std::shared_ptr<const ResultColumns> columns;
  while (statement.step()) {
    // Asked for after the first step, because that step may re-prepare the statement and change
    // its columns.
    if (!columns) columns = statement.columns();
    const std::size_t count = columns->names.size();
    std::vector<SqlValue> values;
    values.reserve(count);
    for (std::size_t i = 0; i < count; ++i) values.push_back(statement.columnValue(static_cast<int>(i)));
    rows.emplace_back(columns, std::move(values));
  }
  return rows;
}

}  // namespace tarvex::sqlite
