// SPDX-License-Identifier: MIT
#include "network/providers/remote_query_provider.h"

#include "core/errors/state_error.h"
#include "network/providers/sync_client_session.h"

namespace tarvex {

// Hands out the session's current query manager, or fails when there is none.
const Provider<std::shared_ptr<RemoteQueryManager>> remoteQueryManagerProvider(
    [](Ref& ref) -> std::shared_ptr<RemoteQueryManager> {
      // Only the watch matters, not its value: it runs this factory again when the session
      // changes, so the manager is looked up afresh.
      ref.watch(syncClientProvider);
      if (auto manager = ref.read(syncClientProvider.notifier())->queryManager()) return manager;
      throw StateError("RemoteQueryManager not available: not connected to server");
    },
    {.name = "remoteQueryManagerProvider"});

}  // namespace tarvex
