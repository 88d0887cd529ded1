// SPDX-License-Identifier: MIT
#include "data/providers/delete_all_data.h"

#include <exception>
#include <memory>
#include <system_error>

#include "core/l10n/best_effort.h"
#include "core/utils/app_logger.h"
#include "core/platform/user_folders.h"
#include "core/providers/container_lifetime.h"
#include "core/providers/provider_container.h"
#include "data/daos/sync_logs_dao.h"
#include "data/database/app_database.h"
#include "data/database/maintenance/data_wipe.h"
#include "data/providers/database_providers.h"
#include "data/providers/preferences_provider.h"

namespace tarvex {
namespace {

// Both folders' names as their owners (profile pictures, a client's image
// cache) spell them; this layer sees neither owner.
constexpr const char* kPersistedFolders[] = {"avatars", "image_cache"};

}  // namespace

// Resets the device's stored data in steps that run from the strictest to the most lenient:
// database, then folders, then preferences. A failed wipe stops everything before a file is
// touched, while trouble in the later steps is logged and passed over. Since the container may
// close while the wipe is awaited, its lifetime is checked before it is used again.
void deletePersistedFiles(const std::filesystem::path& supportFolder) {
  for (const char* name : kPersistedFolders) {
    std::error_code error;
    std::filesystem::remove_all(supportFolder / name, error);
    if (error) {
      AppLogger::debug("deleteAllData: no se pudieron borrar archivos: " + error.message());
      return;
    }
  }
}

Task<void> deleteAllData(ProviderContainer& container) {
  // Taken before the first await, while the container is certainly there; the weak pointer can be
  // tested later without touching the container.
  const std::weak_ptr<const bool> open = container.lifetime();
  std::shared_ptr<AppDatabase> database = container.read(databaseProvider);
  std::exception_ptr failure;
  try {
    // A terminal that connects later must resynchronise in full, as after a restore.
    auto wiping = wipeDatabase(*database, [](DatabaseSession& session) { SyncLogsDao::restartOn(session); });
    co_await std::move(wiping);
  } catch (...) {
    // Kept rather than rethrown at once, so that the check for a closed container comes first and
    // takes precedence over the database's error.
    failure = std::current_exception();
  }
  throwIfClosed(open);
  if (failure) std::rethrow_exception(failure);

  // Without an application-support folder there is nothing to delete, and the preferences are
  // still cleared.
  if (const auto folder = container.read(userFoldersProvider).applicationSupport) deletePersistedFiles(*folder);
  try {
    auto opening = firstResult(container, preferencesStoreProvider);
    // The container is not used after this await, so no second lifetime check is needed.
    std::shared_ptr<PreferencesStore> preferences = co_await std::move(opening);
    auto clearing = preferences->clear();
    co_await std::move(clearing);
  } catch (const std::exception&) {
    logBestEffortFailure("deleteAllData: the preferences store is not available");
  }
}

}  // namespace tarvex
