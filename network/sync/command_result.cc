// SPDX-License-Identifier: MIT
#include "network/sync/command_result.h"

#include <stdexcept>

namespace tarvex {

CommandResult CommandResult::localSuccess(std::optional<std::string> resultEntityId) {
  CommandResult result;
  result.success = true;
  result.resultEntityId = std::move(resultEntityId);
  result.timestamp = DateTime::now();
  return result;
}

CommandResult CommandResult::failure(std::string errorMessage, std::string commandId) {
  CommandResult result;
  result.commandId = std::move(commandId);
  result.errorMessage = std::move(errorMessage);
  result.timestamp = DateTime::now();
  return result;
}

void throwIfFailed(const CommandResult& result) {
  if (result.success) return;
  throw std::runtime_error(result.errorMessage.value_or("El servidor rechazó el comando"));
}

}  // namespace tarvex
