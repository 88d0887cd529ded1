// SPDX-License-Identifier: MIT
#include "network/sync/remote_query_manager.h"

#include "core/errors/state_error.h"

namespace tarvex {

// No sync client exists yet on this device: nothing to manage.
const Provider<std::shared_ptr<RemoteQueryManager>> remoteQueryManagerProvider(
    [](Ref&) -> std::shared_ptr<RemoteQueryManager> {
      throw StateError("RemoteQueryManager not available: not connected to server");
    },
    {.name = "remoteQueryManagerProvider"});

}  // namespace tarvex
