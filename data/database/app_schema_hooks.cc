// SPDX-License-Identifier: MIT
#include "data/database/schema_hooks.h"
#include "data/sqlite/connection.h"

namespace tarvex {
namespace {

// Creation and foreign keys only, until the upgrade steps and the open-time
// maintenance are plugged in here.
class AppSchemaHooks final : public SchemaHooks {
 public:
  void onCreate(sqlite::Connection& connection) override { createAllTables(connection); }
  void onUpgrade(sqlite::Connection&, int, int) override {}
  void beforeOpen(sqlite::Connection& connection, const OpeningDetails&) override {
    connection.exec("PRAGMA foreign_keys = ON");
  }
};

}  // namespace

std::unique_ptr<SchemaHooks> makeAppSchemaHooks() { return std::make_unique<AppSchemaHooks>(); }

}  // namespace tarvex
