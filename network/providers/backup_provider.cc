// SPDX-License-Identifier: MIT
#include "network/providers/backup_provider.h"

#include "core/platform/package_info.h"
#include "core/platform/user_folders.h"
#include "core/providers/provider_container.h"
#include "data/providers/database_providers.h"

namespace tarvex {

// Assembles the backup service from its options and the database. The database is watched, so
// replacing it rebuilds the service, while the folder is only read, so a change there does not; an
// unset folder leaves that option at its default.
const Provider<std::shared_ptr<BackupService>> backupServiceProvider(
    [](Ref& ref) {
      BackupServiceOptions options;
      if (const auto folder = ref.read(userFoldersProvider).applicationSupport) options.applicationSupport = *folder;
      // Looked up when the service asks, not when it is built.
      options.appVersion = [] { return packageInfo().version; };
      return std::make_shared<BackupService>(ref.watch(databaseProvider), std::move(options));
    },
    {.name = "backupServiceProvider"});

}  // namespace tarvex
