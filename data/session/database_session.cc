// SPDX-License-Identifier: MIT
#include "data/session/database_session.h"

#include <sqlite3.h>

namespace tarvex {

// Runs SQL through cached statements and records each row the connection reports as written.
// SQLite's update hook holds this object's address, so the session must stay where it was built
// until its destructor removes the hook.
DatabaseSession::DatabaseSession(sqlite::Connection connection)
    : owned_(std::move(connection)), connection_(*owned_), statements_(connection_) {
  sqlite3_update_hook(
      connection_.handle(),
      [](void* self, int, const char*, const char* table, sqlite3_int64 rowid) {
        static_cast<DatabaseSession*>(self)->rowWrites_.add(table, rowid);
      },
      this);
}

DatabaseSession::~DatabaseSession() {
  // A borrowed session installed no hook, so it must not clear one that belongs to the
  // connection's owner.
  if (owned_) sqlite3_update_hook(connection_.handle(), nullptr, nullptr);
}

std::vector<sqlite::QueryRow> DatabaseSession::select(std::string_view sql, std::span<const sqlite::SqlValue> args) {
  sqlite::Statement& statement = prepare(sql);
  // Resets the cached statement on every way out, including a throw while binding or reading; the
  // rows are copied out before it runs.
  const sqlite::ResetOnExit reset(statement);
  statement.bindAll(args);
  return sqlite::QueryRow::readAll(statement);
}

int DatabaseSession::execute(std::string_view sql, std::span<const sqlite::SqlValue> args) {
  sqlite::Statement& statement = prepare(sql);
  const sqlite::ResetOnExit reset(statement);
  statement.bindAll(args);
  return statement.run();
}

}  // namespace tarvex
