// SPDX-License-Identifier: MIT
#include "presentation/startup/app_lifecycle.h"

#include <gtest/gtest.h>

#include "core/providers/provider_container.h"
#include "network/sync/sync_operation_mode.h"
#include "support/log_capture.h"

namespace tarvex {
namespace {

// Checks what the observer reports and logs when the window goes to the background and comes back,
// once for each of the local, server and client modes. Effects are read from the captured log,
// where this line marks a forced reconnect.
constexpr const char* kReconnectLine =
    "App resumed but not connected (state: SyncClientState.disconnected), forcing reconnect";

TEST(AppLifecycleObserver, AReturnToTheForegroundAsksADisconnectedClientToReconnect) {
  struct Case {
    SyncOperationMode mode;
    bool reconnects;
  };
  for (const Case c : {Case{SyncOperationMode::local, false}, Case{SyncOperationMode::server, false},
                       Case{SyncOperationMode::client, true}}) {
    SCOPED_TRACE(std::string(nameOf(c.mode)));
    // A new container per mode starts out local, which is why the local case sets nothing.
    ProviderContainer container;
    if (c.mode == SyncOperationMode::server) container.read(syncModeProvider.notifier())->setServerMode();
    if (c.mode == SyncOperationMode::client) container.read(syncModeProvider.notifier())->setClientMode();
    AppLifecycleObserver lifecycle(container);
    testing::LogCapture log;

    EXPECT_EQ(lifecycle.windowChanged(false, true), AppLifecycleState::resumed);
    EXPECT_FALSE(log.contains("App resumed"));  // the start is no return

    EXPECT_EQ(lifecycle.windowChanged(true, false), AppLifecycleState::paused);
    EXPECT_TRUE(log.contains("App paused, ensuring keep-alive service"));
    // Repeating the same change reports nothing, since the app is already paused.
    EXPECT_EQ(lifecycle.windowChanged(true, false), std::nullopt);

    EXPECT_EQ(lifecycle.windowChanged(false, true), AppLifecycleState::resumed);
    EXPECT_TRUE(log.contains("App resumed"));
    // The client was never connected here, so its state is disconnected; the other modes must not
    // try to reconnect.
    EXPECT_EQ(log.contains(kReconnectLine), c.reconnects);
  }
}

}  // namespace
}  // namespace tarvex
