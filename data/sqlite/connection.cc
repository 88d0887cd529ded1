// SPDX-License-Identifier: MIT
#include "data/sqlite/connection.h"

#include <sqlite3.h>

#include <utility>
#include <vector>

#include "data/sqlite/row_tap.h"
#include "data/sqlite/statement.h"

namespace tarvex::sqlite {

// Opens and owns one SQLite handle and runs SQL on it. The plain calls throw on failure, while the
// try forms return a result code and never throw. The kept forms prepare a statement once and run
// it again from a small list, falling back to exec() or tryExec() for text that cannot be kept.
// The handle is opened without SQLite's own mutex, so calls on one connection must not overlap.
void Connection::Closer::operator()(sqlite3* db) const noexcept {
  // Statements must be gone by now (the statement cache dies first);
  // sqlite3_close_v2 defers the close until they are.
  sqlite3_close_v2(db);
}

namespace {

// SQLite counts every allocation under a global mutex unless told not to
// before its first use. Nothing here reads those counts; a library that
// started SQLite before us keeps it as it was (the call then refuses).
void configureLibraryOnce() {
  // A function-local static runs its initialiser once, even with several threads opening
  // connections; later calls skip it.
  static const bool configured = [] {
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
    return true;
  }();
  (void)configured;
}

}  // namespace

Connection::Connection(const std::string& path, OpenMode mode) : path_(path) {
  configureLibraryOnce();
  int flags = SQLITE_OPEN_NOMUTEX;  // one thread per connection, by design
  switch (mode) {
    case OpenMode::readOnly: flags |= SQLITE_OPEN_READONLY; break;
    case OpenMode::readWrite: flags |= SQLITE_OPEN_READWRITE; break;
    case OpenMode::readWriteCreate: flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE; break;
  }
  // Lets SQLite read the path as a URI with its parameters rather than as a file name.
  if (path.starts_with("file:")) flags |= SQLITE_OPEN_URI;
  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(path.c_str(), &raw, flags, nullptr);
  // Owned before the result is checked, because SQLite usually hands back a handle even when
  // opening fails, and that one must be closed too.
  db_.reset(raw);
  if (rc != SQLITE_OK) {
    // Built while the handle is still open, since the error's details are read from it; only then
    // is the handle closed.
    Exception error(raw, rc);
    db_.reset();
    throw error;
  }
  sqlite3_extended_result_codes(raw, 1);
  addTapFunction(*this);
}

int libraryVersionNumber() noexcept { return sqlite3_libversion_number(); }
const char* libraryVersion() noexcept { return sqlite3_libversion(); }

Connection Connection::openInMemory() { return Connection(":memory:", OpenMode::readWriteCreate); }

Connection::~Connection() = default;

void Connection::exec(std::string_view sql) {
  // SQLite expects text ending in a null character, which a string_view does not promise.
  const std::string text(sql);
  char* message = nullptr;
  const int rc = sqlite3_exec(db_.get(), text.c_str(), nullptr, nullptr, &message);
  if (rc != SQLITE_OK) {
    // Copies the text before the next line frees SQLite's buffer; without a message, the code's
    // general description stands in.
    std::string what = message != nullptr ? message : sqlite3_errstr(rc);
    sqlite3_free(message);
    // The low byte of an extended code is its primary code: 2067, a unique-constraint failure,
    // gives 19, the plain constraint code.
    throw Exception(what, rc & 0xFF, sqlite3_extended_errcode(db_.get()), text, sqlite3_system_errno(db_.get()));
  }
}

int Connection::tryExec(std::string_view sql) noexcept {
  try {
    const std::string text(sql);
    return sqlite3_exec(db_.get(), text.c_str(), nullptr, nullptr, nullptr);
  } catch (...) {
    // Only the copy of the text can throw here, for want of memory, so the failure is reported
    // under SQLite's code for that.
    return SQLITE_NOMEM;
  }
}

// Owns the prepared statements, looked up by their exact text; they are finalised together when
// the list is deleted.
struct Connection::KeptStatements {
  std::vector<std::pair<std::string, sqlite3_stmt*>> statements;
  ~KeptStatements() {
    for (auto& [sql, statement] : statements) sqlite3_finalize(statement);
  }
};

void Connection::KeptStatementsDeleter::operator()(KeptStatements* kept) const noexcept { delete kept; }

// Returns a statement the connection goes on owning: callers reset it and never finalise it. Null
// means the text cannot be kept and must be run another way.
sqlite3_stmt* Connection::keptStatement(std::string_view sql) {
  if (!kept_) kept_.reset(new KeptStatements());
  for (const auto& [text, statement] : kept_->statements) {
    if (text == sql) return statement;
  }
  // Nothing is evicted, so once the list is full, new texts run unkept and the earlier ones stay.
  if (kept_->statements.size() >= keptStatementLimit) return nullptr;
  sqlite3_stmt* statement = nullptr;
  const char* tail = nullptr;
  const int rc = sqlite3_prepare_v3(db_.get(), sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                    &statement, &tail);
  if (rc != SQLITE_OK) throw Exception(db_.get(), rc, std::string(sql));
  // Only a single statement is kept; exec() runs anything else.
  if (statement == nullptr || std::string_view(tail, sql.data() + sql.size() - tail).find_first_not_of(" \t\n;") !=
                                  std::string_view::npos) {
    // "BEGIN;" leaves nothing behind it and is kept; "BEGIN; COMMIT" leaves a second statement, so
    // the first is dropped and the whole text goes to exec(). Blank text or a lone comment gives
    // no statement at all.
    sqlite3_finalize(statement);
    return nullptr;
  }
  try {
    kept_->statements.emplace_back(std::string(sql), statement);
  } catch (...) {
    // The list has not taken ownership yet, so the statement would leak without this.
    sqlite3_finalize(statement);
    throw;
  }
  return statement;
}

void Connection::execKept(std::string_view sql) {
  sqlite3_stmt* statement = keptStatement(sql);
  if (statement == nullptr) return exec(sql);
  const int rc = sqlite3_step(statement);
  if (rc == SQLITE_DONE || rc == SQLITE_ROW) {
    // Leaves the statement ready for the next run; without it a statement that returned a row
    // would stay active.
    sqlite3_reset(statement);
    return;
  }
  // The message before the reset, which may replace it.
  Exception error(db_.get(), rc, std::string(sql));
  sqlite3_reset(statement);
  throw error;
}

int Connection::tryExecKept(std::string_view sql) noexcept {
  try {
    sqlite3_stmt* statement = keptStatement(sql);
    if (statement == nullptr) return tryExec(sql);
    const int rc = sqlite3_step(statement);
    sqlite3_reset(statement);
    // Both successful outcomes of a step become SQLITE_OK, so callers test for one value whether
    // the statement was kept or went through tryExec().
    return rc == SQLITE_DONE || rc == SQLITE_ROW ? SQLITE_OK : rc;
  } catch (const Exception& error) {
    return error.code();
  } catch (...) {
    return SQLITE_NOMEM;
  }
}

int Connection::execute(std::string_view sql, std::span<const SqlValue> args) {
  // Prepared afresh for this one call, unlike DatabaseSession::execute, which takes its statement
  // from a cache.
  Statement statement(*this, sql);
  statement.bindAll(args);
  return statement.run();
}

int Connection::changes() const noexcept { return sqlite3_changes(db_.get()); }

std::int64_t Connection::lastInsertRowid() const noexcept { return sqlite3_last_insert_rowid(db_.get()); }

// True outside an explicit transaction, false between BEGIN and its COMMIT or ROLLBACK.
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
