// SPDX-License-Identifier: MIT
#pragma once
// Whether the shell is covered by the "no connection" layer: only in client
// mode, and only while the session with the server is not connected (every
// write and most reads go through the server).
#include <memory>

#include "core/async/spawn.h"
#include "core/async/task.h"
#include "core/providers/notifier.h"
#include "core/streams/subscription.h"
#include "network/client/sync_client_state.h"
#include "network/sync/sync_operation_mode.h"

namespace tarvex {

class ProviderContainer;

bool connectionGateRaised(SyncOperationMode mode, SyncClientState state);

/// True while the layer is shown; follows the mode and the session holder.
class ConnectionGateNotifier : public Notifier<bool> {
 public:
  explicit ConnectionGateNotifier(ProviderContainer& container);
  ~ConnectionGateNotifier() override;

  /// An immediate reconnection attempt.
  Task<void> retry();

 private:
  void evaluate();

  ProviderContainer& container_;
  Subscription modeWatch_;
  Subscription sessionWatch_;
};

}  // namespace tarvex
