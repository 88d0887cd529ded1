// SPDX-License-Identifier: MIT
#include "network/providers/command_gateway.h"

#include <string>
#include <utility>

#include "core/l10n/app_localizations.h"

namespace tarvex {

// Answers commands when there is no server, and turns results into exceptions for callers that
// want them. sendOrThrow chains sendHoldingGateway into orThrow, so the gateway reference lives in
// the inner coroutine while the outer one checks the result.
Task<CommandResult> StubCommandGateway::sendCommand(Command command) {
  return readyTask(CommandResult::error(
      std::move(command.id), std::string(currentL10n()->sCommandgatewayNoDisponibleNoConectadoAlServidor())));
}

Task<CommandResult> sendHoldingGateway(std::shared_ptr<CommandGateway> gateway, Command command) {
  auto pending = gateway->sendCommand(std::move(command));
  co_return co_await std::move(pending);
}

Task<void> orThrow(Task<CommandResult> pending) {
  const CommandResult result = co_await std::move(pending);
  throwIfFailed(result);
}

Task<void> sendOrThrow(std::shared_ptr<CommandGateway> gateway, Command command) {
  auto checked = orThrow(sendHoldingGateway(std::move(gateway), std::move(command)));
  co_await std::move(checked);
}

Task<std::string> createdIdOrThrow(Task<CommandResult> pending) {
  const CommandResult result = co_await std::move(pending);
  throwIfFailed(result);
  // Reached only after throwIfFailed has let the result through, so a missing id here belongs to a
  // success.
  co_return result.resultEntityId.value_or(std::string());
}

}  // namespace tarvex
