// SPDX-License-Identifier: MIT
#pragma once

#include <stdexcept>
#include <string>

typedef struct sqlite3 sqlite3;

namespace tarvex::sqlite {

/// @brief The one error of the SQLite layer.
///
/// Carries SQLite's message, its primary and extended result codes and, where
/// a statement was involved, that statement's SQL with its bound values
/// expanded. what() is the message followed by the SQL in parentheses.
class Exception : public std::runtime_error {
 public:
  Exception(const std::string& message, int code, int extendedCode, std::string sql = {}, int systemErrno = 0);
  /// From the connection's last error (with the operating system's errno of
  /// its last failed file operation).
  Exception(sqlite3* db, int code, std::string sql = {});

  int code() const noexcept { return code_; }
  int extendedCode() const noexcept { return extendedCode_; }
  /// The errno of the file operation that failed (ENOSPC, EROFS, EACCES...); 0 when none.
  int systemErrno() const noexcept { return systemErrno_; }
  const std::string& message() const noexcept { return message_; }
  /// The statement's SQL with bound values (empty when no statement was involved).
  const std::string& expandedSql() const noexcept { return sql_; }

 private:
  std::string message_;
  int code_;
  int extendedCode_;
  std::string sql_;
  int systemErrno_ = 0;
};

}  // namespace tarvex::sqlite
