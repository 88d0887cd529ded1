// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "core/providers/provider.h"

namespace tarvex {

/// The live queries of one connected sync client.
class RemoteQueryManager;

/// The query manager of the sync client the client state holder owns. With
/// no client (local and server mode, or client mode before a connection) it
/// fails with StateError "RemoteQueryManager not available: not connected to
/// server", and so does every client-mode repository that needs it.
extern const Provider<std::shared_ptr<RemoteQueryManager>> remoteQueryManagerProvider;

}  // namespace tarvex
