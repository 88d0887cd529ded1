// SPDX-License-Identifier: MIT
#pragma once
// Where a write goes as a Command: to the server over the session's
// connection (ClientCommandGateway), to this process's own mutation service
// (LocalCommandGateway), or nowhere while a client is not connected
// (StubCommandGateway). Every outcome of the command itself, refusals, send
// failures and time-outs included, is a CommandResult, never an exception.
#include <memory>

#include "core/async/task.h"
#include "network/sync/command.h"
#include "network/sync/command_result.h"

namespace tarvex {

class CommandGateway {
 public:
  virtual ~CommandGateway() = default;
  /// Never raises for the command's own failures.
  virtual Task<CommandResult> sendCommand(Command command) = 0;
};

/// The gateway of a client that is not connected: every command fails at once
/// with "CommandGateway no disponible: no conectado al servidor" (localized).
class StubCommandGateway : public CommandGateway {
 public:
  Task<CommandResult> sendCommand(Command command) override;
};

/// Sends through `gateway`, holding it until the result: the repository that
/// handed it over may go while the command is out.
Task<CommandResult> sendHoldingGateway(std::shared_ptr<CommandGateway> gateway, Command command);

/// Waits for the result and completes when it succeeded; otherwise fails
/// as throwIfFailed does. An error raised while waiting passes unchanged.
Task<void> orThrow(Task<CommandResult> pending);

/// Sends through `gateway` (held until the result) and completes when the
/// command succeeded; otherwise fails as throwIfFailed does.
Task<void> sendOrThrow(std::shared_ptr<CommandGateway> gateway, Command command);

/// The id a successful create names ("" when it names none); otherwise
/// fails as throwIfFailed does.
Task<std::string> createdIdOrThrow(Task<CommandResult> pending);

}  // namespace tarvex
