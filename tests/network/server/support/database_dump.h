// SPDX-License-Identifier: MIT
#pragma once
// Every row of every table of a database as text, for tests that show a
// refused write changed nothing: two dumps are equal exactly when each table
// holds the same rows with the same values.
#include <algorithm>
#include <string>
#include <vector>

#include "data/database/app_database.h"
#include "data/sqlite/sql_value.h"
#include "support/main_loop_runner.h"

namespace tarvex::testing {

inline std::string databaseDump(AppDatabase& database) {
  std::string dump;
  const auto tables = runUntilComplete(
      database.customSelect("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"));
  for (const sqlite::QueryRow& table : tables) {
    const std::string name = std::get<std::string>(table.at(0));
    std::vector<std::string> rows;
    for (const sqlite::QueryRow& row : runUntilComplete(database.customSelect("SELECT * FROM \"" + name + "\""))) {
      std::string text;
      for (std::size_t i = 0; i < row.size(); ++i) text += sqlite::describe(row.at(i)) + "|";
      rows.push_back(std::move(text));
    }
    std::sort(rows.begin(), rows.end());  // the same rows in any storage order
    dump += "== " + name + "\n";
    for (const std::string& row : rows) dump += row + "\n";
  }
  return dump;
}

}  // namespace tarvex::testing
