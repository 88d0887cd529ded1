// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "core/providers/provider.h"
#include "network/client/remote_query_manager.h"

namespace tarvex {

/// The live queries of the client session holder's current connection (one
/// manager per connection object, so a reconnection keeps every watch).
/// With no connection (local and server mode, or client mode before a
/// connection) it fails with StateError "RemoteQueryManager not available:
/// not connected to server", and so does every client-mode repository that
/// needs it.
extern const Provider<std::shared_ptr<RemoteQueryManager>> remoteQueryManagerProvider;

}  // namespace tarvex
