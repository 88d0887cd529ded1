// SPDX-License-Identifier: MIT
#include "data/sqlite/connection.h"

#include <sqlite3.h>

#include "data/sqlite/statement.h"

namespace tarvex::sqlite {

void Connection::Closer::operator()(sqlite3* db) const noexcept {
  // Statements must be gone by now (the statement cache dies first);
  // sqlite3_close_v2 defers the close until they are.
  sqlite3_close_v2(db);
}

Connection::Connection(const std::string& path, OpenMode mode) : path_(path) {
  int flags = SQLITE_OPEN_NOMUTEX;  // one thread per connection, by design
  switch (mode) {
    case OpenMode::readOnly: flags |= SQLITE_OPEN_READONLY; break;
    case OpenMode::readWrite: flags |= SQLITE_OPEN_READWRITE; break;
    case OpenMode::readWriteCreate: flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
  }
  if (path.starts_with("file:")) flags |= SQLITE_OPEN_URI;
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  db_.reset(raw);
  if (rc != SQLITE_OK) {
    Exception error(raw, rc);
    db_.reset();
    throw error;
  }
  sqlite3_extended_result_codes(raw, 1);
}

int libraryVersionNumber() noexcept { return sqlite3_libversion_number(); }
const char* libraryVersion() noexcept { return sqlite3_libversion(); }

Connection Connection::openInMemory() { return Connection(":memory:", OpenMode::readWriteCreate); }

Connection::~Connection() = default;

void Connection::exec(std::string_view sql) {
  const std::string text(sql);
  char* message = nullptr;
  const int rc = sqlite3_exec(db_.get(), text.c_str(), nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    std::string what = message != nullptr ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    throw Exception(what, rc & 0xFF, sqlite3_extended_errcode(db_.get()), text);
  }
}

int Connection::tryExec(std::string_view sql) noexcept {
  try {
    const std::string text(sql);
    return sqlite3_exec(db_.get(), text.c_str(), nullptr, nullptr, nullptr);
  } catch (...) {
    return SQLITE_NOMEM;
  }
}

int Connection::execute(std::string_view sql, std::span<const SqlValue> args) {
  Statement statement(*this, sql);
  statement.bindAll(args);
  return statement.run();
}

int Connection::changes() const noexcept { return sqlite3_changes(db_.get()); }

std::int64_t Connection::lastInsertRowid() const noexcept { return sqlite3_last_insert_rowid(db_.get()); }

bool Connection::autocommit() const noexcept { return sqlite3_get_autocommit(db_.get()) != 0; }

void Connection::setBusyTimeout(int milliseconds) {
  const int rc = sqlite3_busy_timeout(db_.get(), milliseconds);
  if (rc != SQLITE_OK) throw Exception(db_.get(), rc);
}

int Connection::userVersion() {
  Statement statement(*this, "PRAGMA user_version");
  statement.step();
  return static_cast<int>(statement.columnInt64(0));
}

void Connection::setUserVersion(int version) {
  // PRAGMA takes no bound parameters; the value is an int, never text.
  exec("PRAGMA user_version = " + std::to_string(version) + ";");
}

}  // namespace tarvex::sqlite
