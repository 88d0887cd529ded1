// SPDX-License-Identifier: MIT
#pragma once
// The worker-side reads of a declared table by its columns: every row in the
// DAO's list order, one row by id, the rows whose columns hold given values,
// and the removal of those rows. The DAOs' async and watch reads run them, and
// so can a job of another layer (the sync server's commands and live queries,
// the terminal's replica): the SQL is written here from the table's
// declaration, so no other layer holds SQL text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/daos/dao_rows.h"
#include "data/session/database_session.h"
#include "data/sqlite/statement.h"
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

/// Whether the table has a row with that id.
bool rowExistsOn(DatabaseSession& session, const TableInfo& table, const std::string& id);

/// One condition of a read by columns: the declared column holds the value.
struct ColumnIs {
  std::string_view column;
  sqlite::SqlValue value;
};

/// The order of a read by columns.
enum class RowOrder {
  asRead,    ///< the order the query plan meets them in (no ORDER BY)
  inserted,  ///< the order they were inserted in (rowid)
};

/// What a read by columns selects: the rows whose columns hold every value
/// of `where` (none: every row), in `order`, at most `limit` of them.
struct RowsWhere {
  std::vector<ColumnIs> where{};
  RowOrder order = RowOrder::asRead;
  std::optional<int> limit{};
};

/// The rows that match, every column.
/// @throw std::invalid_argument for a column the table does not declare.
std::vector<sqlite::QueryRow> selectRowsOn(DatabaseSession& session, const TableInfo& table, const RowsWhere& rows);

/// The rows that match, read as `Row`.
template <class Row>
std::vector<Row> rowsWhereOn(DatabaseSession& session, const TableInfo& table, const RowsWhere& rows) {
  return rowsAs<Row>(selectRowsOn(session, table, rows));
}

/// The one row that matches, read as `Row`, or none.
/// @throw std::runtime_error when more than one does.
template <class Row>
std::optional<Row> rowWhereOn(DatabaseSession& session, const TableInfo& table, const RowsWhere& rows) {
  return singleRowAs<Row>(selectRowsOn(session, table, rows));
}

/// The rows whose lower-cased `name` matches the LIKE pattern (escaped with
/// a backslash), newest first (`created_at`), at most `limit` of them.
std::vector<sqlite::QueryRow> selectRowsNamedLikeOn(DatabaseSession& session, const TableInfo& table,
                                                    const std::string& pattern, std::int64_t limit);

/// The ids of the rows that match, read straight from the statement (a
/// command reads them for every line it touches).
std::vector<std::string> idsWhereOn(DatabaseSession& session, const TableInfo& table, const RowsWhere& rows);

/// The wire text of the row with that id (its pictures only when asked for,
/// for the tables that have them), written from the result as it is read.
template <class Row>
std::optional<std::string> wireTextByIdOn(DatabaseSession& session, const std::string& id, bool includeImages) {
  sqlite::Statement& result = session.prepare(Row::kWireSelectById);
  const sqlite::UnbindOnExit unbind(result);
  result.bindTextInPlace(1, id);
  if (!result.step()) return std::nullopt;
  std::string text;
  text.reserve(512);
  if constexpr (requires { Row::appendWireOfResult(text, result, includeImages); }) {
    Row::appendWireOfResult(text, result, includeImages);
  } else {
    Row::appendWireOfResult(text, result);
  }
  return text;
}

/// Deletes the rows that match (order and limit are not taken); how many went.
int deleteRowsWhereOn(DatabaseSession& session, const TableInfo& table, const std::vector<ColumnIs>& where);

}  // namespace tarvex
