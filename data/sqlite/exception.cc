// SPDX-License-Identifier: MIT
#include "data/sqlite/exception.h"

#include <sqlite3.h>

namespace tarvex::sqlite {
namespace {

// Builds the SQLite layer's error text once, at construction: the message alone when there is no
// SQL.
std::string compose(const std::string& message, const std::string& sql) {
  return sql.empty() ? message : message + " (" + sql + ")";
}

}  // namespace

Exception::Exception(const std::string& message, int code, int extendedCode, std::string sql, int systemErrno)
    : std::runtime_error(compose(message, sql)),
      message_(message),
      code_(code),
      extendedCode_(extendedCode),
      sql_(std::move(sql)),
      systemErrno_(systemErrno) {}

// The low byte of an extended code is its primary code: 778 & 0xFF gives 10, SQLITE_IOERR. Without
// a connection, the text comes from the code alone.
Exception::Exception(sqlite3* db, int code, std::string sql)
    : Exception(db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code), code & 0xFF,
                db != nullptr ? sqlite3_extended_errcode(db) : code, std::move(sql),
                db != nullptr ? sqlite3_system_errno(db) : 0) {}

}  // namespace tarvex::sqlite
