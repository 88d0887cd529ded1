// SPDX-License-Identifier: MIT
#include "data/sqlite/temporary_directory.h"

#include <sqlite3.h>

#include <mutex>

namespace tarvex::sqlite {

// Copies the path into SQLite's own allocator, because SQLite may free or replace
// sqlite3_temp_directory itself.
void setTemporaryDirectoryOnce(const std::string& path) {
  static std::once_flag once;
  std::call_once(once, [&] { sqlite3_temp_directory = sqlite3_mprintf("%s", path.c_str()); });
}

}  // namespace tarvex::sqlite
