// SPDX-License-Identifier: MIT
#pragma once
// The create, read, update and upsert steps that the catalog-style DAOs share,
// over any generated table description (TaxesTable, SuppliersTable, ...).

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/async/task.h"
#include "data/daos/dao.h"
#include "data/database/app_database.h"
#include "data/sqlite/query_row.h"
#include "data/tables/table_writes.h"

namespace tarvex {

/// Every result row read as a `Row`.
template <class Row>
std::vector<Row> rowsAs(const std::vector<sqlite::QueryRow>& rows) {
  std::vector<Row> out;
  out.reserve(rows.size());
  for (const auto& row : rows) out.push_back(Row::fromRow(row));
  return out;
}

/// The one row of a single-row read as a `Row`, or none.
/// @throw std::runtime_error when there is more than one.
template <class Row>
std::optional<Row> singleRowAs(std::vector<sqlite::QueryRow> rows) {
  auto row = singleRowOrNone(std::move(rows));
  if (!row) return std::nullopt;
  return Row::fromRow(*row);
}

/// The row with that id, or none.
template <class Table>
Task<std::optional<typename Table::Row>> selectById(const Table& table, std::string id) {
  auto read = table.selectWhere("id = ?", {std::move(id)});
  co_return singleRowAs<typename Table::Row>(co_await std::move(read));
}

/// selectById's worker-side form, for a job that reads back what it wrote.
template <class Row>
std::optional<Row> selectByIdOn(DatabaseSession& session, const TableInfo& info, const std::string& id) {
  const sqlite::SqlValue key[] = {id};
  return singleRowAs<Row>(session.select("SELECT * FROM \"" + std::string(info.sqlName) + "\" WHERE id = ?", key));
}

/// Inserts the value set under its own id, else under a new one of
/// `stamps`, with their time as its creation time when it gives none; the id.
template <class Table>
Task<std::string> insertWithId(const RowStamps& stamps, const Table& table, typename Table::Companion values) {
  if (!values.id.present()) values.id = stamps.newId();
  if constexpr (requires { values.createdAt; }) {
    if (!values.createdAt.present()) values.createdAt = stamps.now();
  }
  std::string id = values.id.value();
  auto insert = table.insert(values);
  co_await std::move(insert);
  co_return id;
}

/// The value set without its id entry, for the SET list of a write by id.
template <class Companion>
Companion withoutId(Companion values) {
  values.id = decltype(values.id)::absent();
  return values;
}

/// Checks the value set as a whole row (every required column given), as a
/// replace would. @throw std::invalid_argument when the id is absent, the
/// validation error when a rule refuses.
template <class Companion>
void checkWholeRowOf(const TableInfo& info, const Companion& values, const char* operation) {
  if (!values.id.present()) throw std::invalid_argument(std::string(operation) + " needs the row's id");
  checkIntegrity(info, values.toColumns(), /*inserting=*/true, [&] { return values.toString(); });
}

template <class Table>
void checkWholeRow(const Table& table, const typename Table::Companion& values, const char* operation) {
  checkWholeRowOf(table.info(), values, operation);
}

/// Rewrites the row with the value set's id: the value set is checked as a
/// whole row, its given columns are written and every absent column keeps its
/// stored value (created_at included, so an edit never re-dates a row). True
/// when a row changed.
/// @throw std::invalid_argument when the id is absent.
template <class Table>
Task<bool> updateById(const Table& table, typename Table::Companion values, const char* operation) {
  checkWholeRow(table, values, operation);
  auto update = table.update(withoutId(values), "id = ?", {values.id.value()});
  co_return (co_await std::move(update)) > 0;
}

/// The worker-side step of an upsert by id over checked columns: `row` is
/// inserted when no row has the id, else `rest` (the columns without the id)
/// is written over the stored row.
inline void upsertColumnsById(DatabaseSession& session, const TableInfo& info, const std::string& id,
                              const ColumnValues& row, const ColumnValues& rest) {
  const std::string select = "SELECT 1 FROM \"" + std::string(info.sqlName) + "\" WHERE id = ?";
  const sqlite::SqlValue key[] = {id};
  if (session.select(select, key).empty()) {
    insertRow(session, info, row);
  } else {
    updateRows(session, info, rest, "id = ?", key);
  }
}

/// upsertById's worker-side form, for a job that stores the row among writes
/// of its own; it notes the table.
/// @throw std::invalid_argument when the id is absent.
template <class Companion>
void upsertByIdOn(DatabaseSession& session, const TableInfo& info, const Companion& values, const char* operation) {
  checkWholeRowOf(info, values, operation);
  upsertColumnsById(session, info, values.id.value(), values.toColumns(), withoutId(values).toColumns());
  session.noteWrites({std::string(info.sqlName)});
}

/// A table's checked insert (TableDescription::insert) as a worker-side step
/// of a job of its own; it notes the table. The new row id, 0 when the mode
/// ignored a conflict.
template <class Companion>
std::int64_t insertCheckedOn(DatabaseSession& session, const TableInfo& info, const Companion& values,
                             InsertMode mode = InsertMode::plain) {
  ColumnValues columns = values.toColumns();
  checkIntegrity(info, columns, /*inserting=*/true, [&] { return values.toString(); });
  addClientDefaults(info, columns, session.stamps());
  const std::int64_t rowId = insertRow(session, info, columns, mode);
  session.noteWrites({std::string(info.sqlName)});
  return rowId;
}

/// A table's checked update (TableDescription::update) as a worker-side
/// step; it notes the table. The rows changed.
template <class Companion>
int updateCheckedOn(DatabaseSession& session, const TableInfo& info, const Companion& values, std::string_view where,
                    std::span<const sqlite::SqlValue> whereArgs) {
  const ColumnValues columns = values.toColumns();
  checkIntegrity(info, columns, /*inserting=*/false, [&] { return values.toString(); });
  const int changed = updateRows(session, info, columns, where, whereArgs);
  session.noteWrites({std::string(info.sqlName)});
  return changed;
}

/// The worker-side insert of a value set, checked as an insert and given its
/// client defaults as the table's own insert does; it notes the table.
template <class Companion>
void insertOn(DatabaseSession& session, const TableInfo& info, const Companion& values) {
  insertCheckedOn(session, info, values);
}

/// updateById's worker-side form; it notes the table. True when a row changed.
/// @throw std::invalid_argument when the id is absent.
template <class Companion>
bool updateByIdOn(DatabaseSession& session, const TableInfo& info, const Companion& values, const char* operation) {
  checkWholeRowOf(info, values, operation);
  const sqlite::SqlValue key[] = {values.id.value()};
  const bool changed = updateRows(session, info, withoutId(values).toColumns(), "id = ?", key) > 0;
  session.noteWrites({std::string(info.sqlName)});
  return changed;
}

/// Deletes the row with that id, worker-side; it notes the table. The rows deleted.
inline int deleteByIdOn(DatabaseSession& session, const TableInfo& info, const std::string& id) {
  const sqlite::SqlValue key[] = {id};
  const int deleted = deleteRows(session, info, "id = ?", key);
  session.noteWrites({std::string(info.sqlName)});
  return deleted;
}

/// The worker-side write of a value set that gives only some columns: inserted
/// (checked as a new row, client defaults added) when no row has its id, else
/// its given columns written over the stored row, the others kept. It notes
/// the table.
/// @throw std::invalid_argument when the id is absent.
template <class Companion>
void upsertGivenColumnsByIdOn(DatabaseSession& session, const TableInfo& info, const Companion& values,
                              const char* operation) {
  if (!values.id.present()) throw std::invalid_argument(std::string(operation) + " needs the row's id");
  const std::string select = "SELECT 1 FROM \"" + std::string(info.sqlName) + "\" WHERE id = ?";
  const sqlite::SqlValue key[] = {values.id.value()};
  const auto valuesText = [&values] { return values.toString(); };
  if (session.select(select, key).empty()) {
    ColumnValues row = values.toColumns();
    checkIntegrity(info, row, /*inserting=*/true, valuesText);
    addClientDefaults(info, row, session.stamps());
    insertRow(session, info, row);
  } else {
    const ColumnValues rest = withoutId(values).toColumns();
    checkIntegrity(info, rest, /*inserting=*/false, valuesText);
    updateRows(session, info, rest, "id = ?", key);
  }
  session.noteWrites({std::string(info.sqlName)});
}

/// Stores a row as another terminal (or an edit form) gives it, in one
/// worker job: inserted when no row has its id, else written over the stored
/// row as updateById does. With `inTransaction` the job is one transaction.
/// @throw std::invalid_argument when the id is absent.
template <class Table>
Task<void> upsertById(AppDatabase& database, const Table& table, typename Table::Companion values,
                      const char* operation, bool inTransaction = false) {
  checkWholeRow(table, values, operation);
  const TableInfo* info = &table.info();
  auto job = [info, id = values.id.value(), row = values.toColumns(), rest = withoutId(values).toColumns()](
                 DatabaseSession& session) { upsertColumnsById(session, *info, id, row, rest); };
  const TableSet writes{std::string(info->sqlName)};
  if (inTransaction) {
    auto write = database.runInTransaction(writes, std::move(job));
    co_await std::move(write);
  } else {
    auto write = database.run(writes, std::move(job));
    co_await std::move(write);
  }
}

}  // namespace tarvex
