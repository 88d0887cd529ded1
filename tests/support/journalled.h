// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "network/sync/sync_interceptor.h"

namespace tarvex::testing {

/// `changes` given to the interceptor's journal as a write that stored them
/// and wrote nothing else, in one transaction of `database`.
inline Task<bool> journalled(SyncInterceptor& interceptor, AppDatabase& database, StoredChanges changes) {
  return interceptor.commitWithHandOver<bool>(
      database, {}, [](DatabaseSession&) { return true; },
      [changes = std::move(changes)](const bool&) { return changes; });
}

/// The same for changes read in the transaction, as a write job reads back
/// the rows it stored.
inline Task<bool> journalledOn(SyncInterceptor& interceptor, AppDatabase& database,
                               std::function<StoredChanges(DatabaseSession&)> stored) {
  auto changes = std::make_shared<StoredChanges>();
  return interceptor.commitWithHandOver<bool>(
      database, {},
      [changes, stored = std::move(stored)](DatabaseSession& session) {
        *changes = stored(session);
        return true;
      },
      [changes](const bool&) { return *changes; });
}

}  // namespace tarvex::testing
