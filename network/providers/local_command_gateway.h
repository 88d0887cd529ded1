// SPDX-License-Identifier: MIT
#pragma once
// The command gateway of local and server mode: the command runs in this
// process through the mutation service, as the signed-in user.
#include <memory>
#include <optional>

#include "network/providers/command_gateway.h"
#include "network/server/commands/mutation_service.h"
#include "network/sync/actor_principal.h"

namespace tarvex {

class LocalCommandGateway : public CommandGateway {
 public:
  /// `actor` none: nobody is signed in (the service refuses what needs one).
  LocalCommandGateway(std::shared_ptr<MutationService> mutation, std::optional<ActorPrincipal> actor)
      : mutation_(std::move(mutation)), actor_(std::move(actor)) {}

  /// MutationService::execute without a connection id.
  Task<CommandResult> sendCommand(Command command) override;

  const std::optional<ActorPrincipal>& actor() const noexcept { return actor_; }

 private:
  std::shared_ptr<MutationService> mutation_;
  std::optional<ActorPrincipal> actor_;
};

}  // namespace tarvex
