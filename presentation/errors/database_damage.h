// SPDX-License-Identifier: MIT
#pragma once
// Whether the database file has been found damaged: the opening's check or
// a later statement met SQLITE_CORRUPT or SQLITE_NOTADB, and nothing more is
// written to it. The shell leads from it to the restore of a backup.
#include <memory>

#include "core/providers/notifier.h"
#include "core/providers/provider.h"

namespace tarvex {

class AppDatabase;
class ProviderContainer;

class DatabaseDamage : public Notifier<bool> {
 public:
  explicit DatabaseDamage(std::shared_ptr<AppDatabase> database);
  ~DatabaseDamage() override;

  /// Reads the database's state again (after a restored file replaced it).
  void refresh();

 private:
  std::shared_ptr<AppDatabase> database_;
};

/// Kept alive for the life of the app; false until the damage is found.
extern const NotifierProvider<DatabaseDamage> databaseDamageProvider;

}  // namespace tarvex
