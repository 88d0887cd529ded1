// SPDX-License-Identifier: MIT
#pragma once
// The worker-side reads of a catalog table: every row in the DAO's list
// order, and one row by id. The DAO's async and watch reads run them, and so
// can a job of another layer (the sync server's live queries).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/daos/dao_rows.h"
#include "data/session/database_session.h"
#include "data/tables/table_info.h"

namespace tarvex {

/// Every row of the table; `order` is the ORDER BY ("name ASC"), empty for
/// the storage order.
template <class Row>
std::vector<Row> allRowsOn(DatabaseSession& session, const TableInfo& table, std::string_view order) {
  std::string sql = "SELECT * FROM \"" + std::string(table.sqlName) + "\"";
  if (!order.empty()) sql += " ORDER BY " + std::string(order);
  return rowsAs<Row>(session.select(sql));
}

/// The row with that id, or none.
template <class Row>
std::optional<Row> rowByIdOn(DatabaseSession& session, const TableInfo& table, const std::string& id) {
  const sqlite::SqlValue key[] = {id};
  return singleRowAs<Row>(session.select("SELECT * FROM \"" + std::string(table.sqlName) + "\" WHERE id = ?", key));
}

}  // namespace tarvex
