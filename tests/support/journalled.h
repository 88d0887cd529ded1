// SPDX-License-Identifier: MIT
#pragma once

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

}  // namespace tarvex::testing
