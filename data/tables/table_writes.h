// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "data/session/row_stamps.h"
#include "data/sqlite/sql_value.h"
#include "data/tables/column_values.h"
#include "data/tables/table_info.h"

namespace tarvex {

class DatabaseSession;

/// @brief The integrity check of a write, before any SQL runs.
/// Inserts and replaces check as inserting; updates as not.
/// @throw InvalidDataException naming the values by `valuesText()`
void checkIntegrity(const TableInfo& table, const ColumnValues& values, bool inserting,
                    const std::function<std::string()>& valuesText);

/// Gives every absent column with a client default its value (a new id of
/// `stamps`), and every absent time column that defaults to the moment of the
/// insert the time of `stamps`, so that the database's clock dates every new
/// row. An insert that may update an existing row (`updateOnConflict`) leaves
/// those times to the table: its row keeps the time it was made.
void addClientDefaults(const TableInfo& table, ColumnValues& values, const RowStamps& stamps,
                       InsertMode mode = InsertMode::plain);

// The statements themselves, run on the worker with a checked value set.

/// One INSERT of the given columns, and of `ownColumns` after them; returns
/// the new row's row id (0 when a conflict was ignored).
std::int64_t insertRow(DatabaseSession& session, const TableInfo& table, const ColumnValues& values,
                       InsertMode mode = InsertMode::plain, std::span<const OwnColumnValue> ownColumns = {});

/// The rows in order, several to an INSERT; every row gives the same columns
/// (the same ones as expressions). Returns the last row's row id: the rows of
/// a table with an auto-incremented key get consecutive ids ending there.
/// @throw std::invalid_argument when the rows' columns differ or give none
std::int64_t insertRows(DatabaseSession& session, const TableInfo& table, std::span<const ColumnValues> rows);

/// Rewrites the row with the values' key: the given columns, and every absent
/// column that has an SQL default set to that default; other absent columns
/// keep their stored values. True when a row changed.
/// @throw std::invalid_argument when a key column is not given
bool replaceRow(DatabaseSession& session, const TableInfo& table, const ColumnValues& values);

/// UPDATE of the given columns on the rows matching `where` (SQL with "?"
/// placeholders, bound to `whereArgs`); no given column runs nothing. Returns
/// the rows changed.
int updateRows(DatabaseSession& session, const TableInfo& table, const ColumnValues& values, std::string_view where,
               std::span<const sqlite::SqlValue> whereArgs);

/// DELETE of the rows matching `where`; returns how many.
int deleteRows(DatabaseSession& session, const TableInfo& table, std::string_view where,
               std::span<const sqlite::SqlValue> whereArgs);

}  // namespace tarvex
