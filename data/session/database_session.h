// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "data/session/row_stamps.h"
#include "data/session/row_writes.h"
#include "data/session/table_set.h"
#include "data/sqlite/connection.h"
#include "data/sqlite/query_row.h"
#include "data/sqlite/statement_cache.h"

namespace tarvex {

/// @brief The worker's side of the database: the open connection and its
/// statement cache, handed to jobs that AppDatabase runs on its worker.
///
/// Exists only on the worker thread; never keep a reference past the job.
class DatabaseSession {
 public:
  /// Owns the connection and records its row writes (takeRowWrites).
  explicit DatabaseSession(sqlite::Connection connection);
  ~DatabaseSession();
  /// A session over a connection it does not own: the schema hooks' one, so
  /// that the open-time maintenance runs the same worker-side functions as
  /// the data-access objects. The connection must outlive the session.
  static DatabaseSession borrowing(sqlite::Connection& connection) { return DatabaseSession(Borrowed{}, connection); }
  DatabaseSession(const DatabaseSession&) = delete;
  DatabaseSession& operator=(const DatabaseSession&) = delete;

  sqlite::Connection& connection() noexcept { return connection_; }
  /// A cached prepared statement, reset and unbound.
  sqlite::Statement& prepare(std::string_view sql) { return statements_.prepare(sql); }

  /// Runs a query with positional "?" arguments and copies out its rows.
  std::vector<sqlite::QueryRow> select(std::string_view sql, std::span<const sqlite::SqlValue> args = {});
  /// Runs a statement with positional "?" arguments; returns the rows changed.
  int execute(std::string_view sql, std::span<const sqlite::SqlValue> args = {});

  /// Adds tables that the running job writes beyond those its caller declared
  /// (a step it calls, a callback): announced with the job's own once it commits.
  void noteWrites(const TableSet& tables) { noted_.insert(tables.begin(), tables.end()); }
  /// The tables noted since the last call, cleared.
  TableSet takeNotedWrites() { return std::exchange(noted_, {}); }

  /// The rows written on the connection since the last call, cleared (always
  /// empty on a borrowed session).
  RowWrites takeRowWrites() { return std::exchange(rowWrites_, {}); }

  /// The time and the ids this session's new rows are stamped with: the
  /// database's (setStamps), else the system clock and random ids.
  const RowStamps& stamps() const noexcept { return stamps_; }
  void setStamps(RowStamps stamps) { stamps_ = std::move(stamps); }

 private:
  struct Borrowed {};
  DatabaseSession(Borrowed, sqlite::Connection& connection) : connection_(connection), statements_(connection_) {}

  std::optional<sqlite::Connection> owned_;
  sqlite::Connection& connection_;
  sqlite::StatementCache statements_;  // after the connection: dies first
  TableSet noted_;
  RowWrites rowWrites_;
  RowStamps stamps_;
};

}  // namespace tarvex
