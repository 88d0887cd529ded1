// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "core/providers/provider.h"
#include "network/providers/command_gateway.h"

namespace tarvex {

/// The gateway writes of this device go through: in local and server mode a
/// LocalCommandGateway over a mutation service of the app database, as the
/// signed-in user (in server mode its committed changes are broadcast by the
/// held server); in client mode the stub while no session gateway is connected.
extern const Provider<std::shared_ptr<CommandGateway>> commandGatewayProvider;

}  // namespace tarvex
