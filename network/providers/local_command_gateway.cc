// SPDX-License-Identifier: MIT
#include "network/providers/local_command_gateway.h"

#include <utility>

namespace tarvex {

Task<CommandResult> LocalCommandGateway::sendCommand(Command command) {
  std::shared_ptr<MutationService> mutation = mutation_;  // alive until the command has run
  auto executing = mutation->execute(std::move(command), actor_);
  co_return co_await std::move(executing);
}

}  // namespace tarvex
