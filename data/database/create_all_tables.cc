// SPDX-License-Identifier: MIT
#include "data/database/maintenance/sale_line_times.h"
#include "data/database/migrations/schema_ops.h"
#include "data/database/schema_hooks.h"
#include "data/sqlite/connection.h"
#include "data/tables/all_tables.h"

namespace tarvex {

// Runs one generated CREATE TABLE statement per table description, in the order allTableInfos()
// lists them, then calls addSaleLineTimes, once those tables exist.
void createAllTables(sqlite::Connection& connection) {
  for (const TableInfo* table : allTableInfos()) {
    connection.exec(migrations::createTableStatement(*table));
  }
  addSaleLineTimes(connection);
}

}  // namespace tarvex
