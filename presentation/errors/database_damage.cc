// SPDX-License-Identifier: MIT
#include "presentation/errors/database_damage.h"

#include <utility>

#include "core/providers/provider_container.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"

namespace tarvex {

// Publishes the database's damage flag as observable state. The base class reads the flag before
// the pointer is moved into database_, and the listener registered here reads it again when
// called. The destructor removes that listener because it captures this.
DatabaseDamage::DatabaseDamage(std::shared_ptr<AppDatabase> database)
    : Notifier(database->isDamaged()), database_(std::move(database)) {
  database_->setDamageListener([this] { refresh(); });
}

DatabaseDamage::~DatabaseDamage() { database_->setDamageListener({}); }

void DatabaseDamage::refresh() { setState(database_->isDamaged()); }

const NotifierProvider<DatabaseDamage> databaseDamageProvider(
    [](Ref& ref) { return std::make_shared<DatabaseDamage>(ref.read(databaseProvider)); },
    {.name = "databaseDamageProvider"});

}  // namespace tarvex
