// SPDX-License-Identifier: MIT
#include "data/database/database_location.h"
#include "data/database/migrations/schema_migrations.h"
#include "data/database/schema_hooks.h"

namespace tarvex {

// The legacy dump goes beside the database file, in the application-support folder.
std::unique_ptr<SchemaHooks> makeAppSchemaHooks() {
  return std::make_unique<SchemaMigrations>(applicationSupportDirectory());
}

}  // namespace tarvex
