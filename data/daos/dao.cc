// SPDX-License-Identifier: MIT
#include "data/daos/dao.h"

#include "data/tables/table_info.h"

namespace tarvex {

// Builds the quoted select list of a join: column `id` under alias `t` becomes `"t"."id" AS
// "t.id"`. A table without columns gives an empty string.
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

}  // namespace tarvex
