// SPDX-License-Identifier: MIT
#include "data/database/database_session.h"

namespace tarvex {

// Both calls follow one order: prepare the statement, bind the arguments, run it, reset it. The
// rows or the change count are taken before the reset, which ends the statement's hold on the
// database.
std::vector<sqlite::QueryRow> DatabaseSession::select(std::string_view sql, std::span<const sqlite::SqlValue> args) {
  sqlite::Statement& statement = prepare(sql);
  statement.bindAll(args);
  auto rows = sqlite::QueryRow::readAll(statement);
  statement.tryReset();
  return rows;
}

int DatabaseSession::execute(std::string_view sql, std::span<const sqlite::SqlValue> args) {
  sqlite::Statement& statement = prepare(sql);
  statement.bindAll(args);
  const int changed = statement.run();
  statement.tryReset();
  return changed;
}

}  // namespace tarvex
