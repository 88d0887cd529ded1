// SPDX-License-Identifier: MIT
#include "network/providers/command_gateway_provider.h"

#include <optional>
#include <utility>

#include "data/providers/auth_provider.h"
#include "data/providers/database_providers.h"
#include "network/providers/client_command_gateway.h"
#include "network/providers/local_command_gateway.h"
#include "network/providers/sync_client_session.h"
#include "network/providers/sync_server.h"
#include "network/server/commands/mutation_service.h"
#include "network/sync/sync_operation_mode.h"

namespace tarvex {

namespace {

// Chooses where this device's writes go, and chooses again when a watched provider changes. A
// client gets its session's gateway or the stub; otherwise a new mutation service is wrapped in a
// LocalCommandGateway with the signed-in user as actor. In server mode that service also passes
// its commits to the sync server for broadcasting.
std::optional<ActorPrincipal> actorOf(const std::optional<UserViewModel>& user) {
  if (!user) return std::nullopt;
  return ActorPrincipal{
      .userId = user->id, .userName = user->name, .role = user->role, .deviceId = {}, .connectionId = "local"};
}

}  // namespace

const Provider<std::shared_ptr<CommandGateway>> commandGatewayProvider(
    [](Ref& ref) -> std::shared_ptr<CommandGateway> {
      const bool serverMode = ref.watch(isServerModeProvider);
      const bool clientMode = ref.watch(isClientModeProvider);
      // Server mode wins: with both flags true the local branch below runs.
      if (clientMode && !serverMode) {
        // The session's gateway while it is connected (signed in again after
        // a reconnection); writes fail with the stub's clear error otherwise.
        const SyncClientSession& session = ref.watch(syncClientProvider);
        // Read, not watched: the watch on the session state above already brings the rebuild.
        std::shared_ptr<ClientCommandGateway> gateway = ref.read(syncClientProvider.notifier())->commandGateway();
        if (session.state == SyncClientState::connected && gateway) return gateway;
        return std::make_shared<StubCommandGateway>();
      }

      // This device's own commands run on its server's clock, as its terminals' do.
      auto mutation = std::make_shared<MutationService>(ref.watch(databaseProvider),
                                                        ref.read(syncServerOptionsProvider).webSocket.clock);
      if (serverMode) {
        // Held weakly, so the callback does not keep the server alive; once it is gone a commit is
        // simply not broadcast.
        std::weak_ptr<SyncServer> server = ref.read(syncServerProvider.notifier());
        mutation->setOnCommitted([server](const std::vector<CommittedChange>& changes,
                                          const std::optional<std::string>&) {
          if (auto held = server.lock()) held->broadcastCommittedChanges(changes);
        });
      }
      // The gateway's actor is fixed at construction, so watching the user is what gives later
      // commands the new actor.
      return std::make_shared<LocalCommandGateway>(std::move(mutation), actorOf(ref.watch(authProvider)));
    },
    {.name = "commandGatewayProvider"});

}  // namespace tarvex
