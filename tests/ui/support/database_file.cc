// SPDX-License-Identifier: MIT
#include "ui/support/database_file.h"

#include <sqlite3.h>

namespace tarvex::uitest {

// Opens the file anew for each call and returns column 0 as text, with NULL as an empty string. A
// failed open or prepare gives an empty list.
std::vector<std::string> readDatabaseColumn(const std::string& path, const char* sql) {
  std::vector<std::string> values;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    // Waits up to a second for a lock the running program holds.
    sqlite3_busy_timeout(db, 1000);
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK) {
      while (sqlite3_step(statement) == SQLITE_ROW) {
        const unsigned char* text = sqlite3_column_text(statement, 0);
        values.emplace_back(text != nullptr ? reinterpret_cast<const char*>(text) : "");
      }
    }
    sqlite3_finalize(statement);
  }
  // Needed after a failed open too, which can still leave a handle.
  sqlite3_close(db);
  return values;
}

}  // namespace tarvex::uitest
