// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "data/sqlite/exception.h"
#include "data/sqlite/sql_value.h"

typedef struct sqlite3 sqlite3;
typedef struct sqlite3_stmt sqlite3_stmt;

namespace tarvex::sqlite {

enum class OpenMode {
  readOnly,
  readWrite,
  readWriteCreate,  ///< creates the file when it is missing
};

/// @brief Owns one SQLite connection.
///
/// The SQLite library in use: its version as a number (3.35.0 is 3035000)
/// and as text.
int libraryVersionNumber() noexcept;
const char* libraryVersion() noexcept;

/// The constructor opens or throws; an object that exists is open. Move-only.
/// Not thread-safe: the database worker is the only thread that holds one.
class Connection {
 public:
  /// @throw Exception when the file cannot be opened.
  explicit Connection(const std::string& path, OpenMode mode = OpenMode::readOnly);
  /// A private in-memory database (tests, benchmarks).
  static Connection openInMemory();

  Connection(Connection&&) noexcept = default;
  Connection& operator=(Connection&&) noexcept = default;
  ~Connection();

  /// Runs one or more statements without parameters (DDL, PRAGMA, BEGIN...).
  /// @throw Exception
  void exec(std::string_view sql);
  /// The noexcept twin for cleanup paths: returns SQLite's result code.
  int tryExec(std::string_view sql) noexcept;

  /// exec() of one parameterless statement that runs over and over (BEGIN,
  /// COMMIT, ROLLBACK, a savepoint's SAVEPOINT and RELEASE): prepared on
  /// first use and kept with the connection, so it is parsed once. Beyond
  /// `keptStatementLimit` texts the others run as exec() does.
  /// @throw Exception
  void execKept(std::string_view sql);
  /// The noexcept twin of execKept(), for cleanup paths.
  int tryExecKept(std::string_view sql) noexcept;
  static constexpr std::size_t keptStatementLimit = 32;

  /// Prepares, binds `args` to the positional "?" parameters, steps to the end;
  /// returns the number of rows changed.
  /// @throw Exception
  int execute(std::string_view sql, std::span<const SqlValue> args = {});

  /// Rows changed by the last INSERT, UPDATE or DELETE.
  int changes() const noexcept;
  std::int64_t lastInsertRowid() const noexcept;
  /// False while a transaction is open.
  bool autocommit() const noexcept;
  void setBusyTimeout(int milliseconds);
  /// "PRAGMA user_version", read and written.
  int userVersion();
  void setUserVersion(int version);

  const std::string& path() const noexcept { return path_; }
  sqlite3* handle() const noexcept { return db_.get(); }

 private:
  Connection() = default;
  struct Closer {
    void operator()(sqlite3* db) const noexcept;
  };
  struct KeptStatements;
  struct KeptStatementsDeleter {
    void operator()(KeptStatements* kept) const noexcept;
  };
  /// The kept statement for `sql`, prepared now when new; null beyond the limit.
  sqlite3_stmt* keptStatement(std::string_view sql);

  std::unique_ptr<sqlite3, Closer> db_;
  std::unique_ptr<KeptStatements, KeptStatementsDeleter> kept_;  // after db_: finalized first
  std::string path_;
};

}  // namespace tarvex::sqlite
