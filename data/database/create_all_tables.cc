// SPDX-License-Identifier: MIT
#include <string>

#include "data/database/schema_hooks.h"
#include "data/sqlite/connection.h"
#include "data/tables/all_tables.h"

namespace tarvex {

void createAllTables(sqlite::Connection& connection) {
  for (const TableInfo* table : allTableInfos()) {
    connection.exec("CREATE TABLE IF NOT EXISTS \"" + std::string(table->sqlName) + "\" (" +
                    std::string(table->createBody) + ");");
  }
}

}  // namespace tarvex
