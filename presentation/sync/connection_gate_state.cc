// SPDX-License-Identifier: MIT
#include "presentation/sync/connection_gate_state.h"

#include "core/providers/provider_container.h"
#include "network/providers/sync_client_session.h"

namespace tarvex {

// Raises or lowers the layer from two sources, the mode and the session. A change of either runs
// evaluate(), which reads both afresh instead of using the value the listener received. retry()
// sets nothing itself: the layer goes once the session reports that it is connected.
bool connectionGateRaised(SyncOperationMode mode, SyncClientState state) {
  return mode == SyncOperationMode::client && state != SyncClientState::connected;
}

ConnectionGateNotifier::ConnectionGateNotifier(ProviderContainer& container)
    : Notifier(false), container_(container) {
  modeWatch_ = container_.listen(syncModeProvider, [this](const SyncOperationMode&) { evaluate(); });
  sessionWatch_ = container_.listen(syncClientProvider, [this](const SyncClientSession&) { evaluate(); });
  // The holder starts as false, so the situation at construction has to be evaluated once by hand.
  evaluate();
}

ConnectionGateNotifier::~ConnectionGateNotifier() = default;

void ConnectionGateNotifier::evaluate() {
  setState(connectionGateRaised(container_.read(syncModeProvider), container_.read(syncClientProvider).state));
}

Task<void> ConnectionGateNotifier::retry() {
  auto again = container_.read(syncClientProvider.notifier())->forceReconnect();
  co_await std::move(again);
}

}  // namespace tarvex
