// SPDX-License-Identifier: MIT
#include "data/daos/dao.h"

#include "data/tables/table_info.h"

namespace tarvex {

std::string prefixedColumns(const TableInfo& table, std::string_view alias) {
  std::string out;
  for (const ColumnInfo& column : table.columns) {
    if (!out.empty()) out += ", ";
    out += '"';
    out += alias;
    out += "\".\"";
    out += column.sqlName;
    out += "\" AS \"";
    out += alias;
    out += '.';
    out += column.sqlName;
    out += '"';
  }
  return out;
}

std::optional<sqlite::QueryRow> singleRowOrNone(std::vector<sqlite::QueryRow> rows) {
  if (rows.empty()) return std::nullopt;
  if (rows.size() > 1) {
    throw std::runtime_error("Expected at most one row, the query returned " + std::to_string(rows.size()));
  }
  return std::move(rows.front());
}

}  // namespace tarvex
