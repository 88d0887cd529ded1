// SPDX-License-Identifier: MIT
#include "data/database/migrations/schema_migrations.h"

#include <utility>

#include "data/database/maintenance/before_open.h"
#include "data/database/migrations/legacy_dump.h"
#include "data/database/migrations/schema_upgrade.h"
#include "data/sqlite/connection.h"
#include "data/sqlite/transaction.h"

namespace tarvex {

SchemaMigrations::SchemaMigrations(std::optional<std::string> appSupportFolder)
    : appSupportFolder_(std::move(appSupportFolder)) {}

void SchemaMigrations::onCreate(sqlite::Connection& connection) {
  sqlite::Transaction transaction(connection, sqlite::TransactionBehavior::immediate);
  createAllTables(connection);
  transaction.commit();
}

void SchemaMigrations::onUpgrade(sqlite::Connection& connection, int from, int to) {
  migrations::upgradeSchema(connection, from, to, appSupportFolder_.value_or(std::string()));
}

void SchemaMigrations::beforeOpen(sqlite::Connection& connection, const OpeningDetails& details) {
  if (appSupportFolder_) migrations::removeStaleDumpFiles(*appSupportFolder_);
  // An upgrade seeded its defaults in its own transaction; a new file is still
  // at version 0 until this maintenance has committed, so a kill here seeds
  // it again at the next opening.
  runBeforeOpen(connection, details.versionBefore, details.wasCreated());
}

}  // namespace tarvex
