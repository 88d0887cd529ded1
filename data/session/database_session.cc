// SPDX-License-Identifier: MIT
#include "data/session/database_session.h"

namespace tarvex {

std::vector<sqlite::QueryRow> DatabaseSession::select(std::string_view sql, std::span<const sqlite::SqlValue> args) {
  sqlite::Statement& statement = prepare(sql);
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
