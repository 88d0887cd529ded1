// SPDX-License-Identifier: MIT
#include "presentation/startup/app_lifecycle.h"

#include "core/async/spawn.h"
#include "core/providers/provider_container.h"
#include "core/utils/app_logger.h"
#include "network/providers/sync_client_session.h"
#include "network/sync/sync_operation_mode.h"
#include "presentation/update/update_notifier.h"

namespace tarvex {

// Maps the window's flags to a lifecycle state and, on a return to the foreground, restarts what
// may have stalled. Being iconified outweighs the focus flag. windowChanged compares the new state
// with the stored one and calls onAppResumed, which looks at the update first and the sync
// connection second.
AppLifecycleState lifecycleStateOf(bool iconified, bool focused) {
  if (iconified) return AppLifecycleState::paused;
  return focused ? AppLifecycleState::resumed : AppLifecycleState::inactive;
}

std::optional<AppLifecycleState> AppLifecycleObserver::windowChanged(bool iconified, bool focused) {
  const AppLifecycleState next = lifecycleStateOf(iconified, focused);
  // state_ is empty before the first call and equals no state then, so that call always counts as
  // a change.
  if (state_ == next) return std::nullopt;
  // The first focus of a window that was never paused is its start, not a return.
  const bool wasStarted = state_.has_value();
  // Stored after wasStarted is taken from the old value and before the reaction, so state()
  // already gives the new state inside onAppResumed.
  state_ = next;
  switch (next) {
    case AppLifecycleState::resumed:
      if (!wasStarted) break;
      AppLogger::debug("App resumed");
      onAppResumed();
      break;
    case AppLifecycleState::paused:
      AppLogger::debug("App paused, ensuring keep-alive service");
      break;
    case AppLifecycleState::inactive:
      break;
  }
  return next;
}

void AppLifecycleObserver::onAppResumed() {
  // A download or an error from before the window went to the background is stale.
  std::shared_ptr<UpdateNotifier> updates = container_.read(updateProvider.notifier());
  const UpdateStatus update = updates->state().status;
  // Spawned, not awaited, so the connection check below does not wait for the update.
  if (update == UpdateStatus::downloading || update == UpdateStatus::error) spawn(updates->resumeAfterBackground());
  if (container_.read(syncModeProvider) != SyncOperationMode::client) return;
  std::shared_ptr<SyncClientNotifier> client = container_.read(syncClientProvider.notifier());
  const SyncClientState state = client->state().state;
  // Any state other than connected leads to a forced reconnect.
  if (state == SyncClientState::connected) return;
  AppLogger::debug("App resumed but not connected (state: " + toString(state) + "), forcing reconnect");
  spawn(client->forceReconnect());
}

}  // namespace tarvex
