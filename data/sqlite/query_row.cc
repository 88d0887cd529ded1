// SPDX-License-Identifier: MIT
#include "data/sqlite/query_row.h"

#include <stdexcept>

#include "data/sqlite/statement.h"

namespace tarvex::sqlite {

const SqlValue* QueryRow::find(std::string_view name) const noexcept {
  if (!names_) return nullptr;
  for (std::size_t i = 0; i < names_->size(); ++i) {
    if ((*names_)[i] == name) return &values_[i];
  }
  return nullptr;
}

const SqlValue& QueryRow::at(std::string_view name) const {
  if (const SqlValue* value = find(name)) return *value;
  throw std::out_of_range("No column named " + std::string(name) + " in the result");
}

const std::vector<std::string>& QueryRow::names() const {
  static const std::vector<std::string> none;
  return names_ ? *names_ : none;
}

std::vector<QueryRow> QueryRow::readAll(Statement& statement) {
  std::vector<QueryRow> rows;
  std::shared_ptr<std::vector<std::string>> names;
  while (statement.step()) {
    const int count = statement.columnCount();
    if (!names) {
      names = std::make_shared<std::vector<std::string>>();
      names->reserve(static_cast<std::size_t>(count));
      for (int i = 0; i < count; ++i) names->push_back(statement.columnName(i));
    }
    std::vector<SqlValue> values;
    values.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) values.push_back(statement.columnValue(i));
    rows.emplace_back(names, std::move(values));
  }
  return rows;
}

}  // namespace tarvex::sqlite
