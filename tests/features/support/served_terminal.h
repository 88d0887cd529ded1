// SPDX-License-Identifier: MIT
#pragma once
// Client terminals of a ServerDevice: the server's address once it listens,
// a terminal signed in as one of its users, and a wait that lets the
// server's clock pass its live queries' debounce.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/providers/auth_provider.h"
#include "features/support/server_device.h"
#include "network/providers/sync_client_terminal.h"
#include "network/providers/sync_server.h"
#include "network/providers/sync_settings.h"
#include "network/sync/sync_operation_mode.h"
#include "support/database_rows.h"

namespace tarvex::widgettest {

/// The server's address and pinned fingerprint, once it listens.
inline ChosenSyncServer servedAddress(ServerDevice& server) {
  auto held = server.container().read(syncServerProvider.notifier());
  if (!runUntil([&] { return held->port().has_value() && held->certificateFingerprint(); }))
    throw std::runtime_error("the server device never listened");
  return ChosenSyncServer{"ws://127.0.0.1:" + std::to_string(*held->port()) + "/ws", "Caja",
                          *held->certificateFingerprint()};
}

/// A terminal on `folder`, signed in at `address` as the server's `user`
/// with `role`, in client mode. `extra` overrides win over the terminal's.
inline std::unique_ptr<testing::SyncClientTerminal> servedTerminal(ServerDevice& server, const ChosenSyncServer& address,
                                                                   const std::filesystem::path& folder,
                                                                   const std::string& user, const std::string& password,
                                                                   UserRole role, std::vector<Override> extra = {}) {
  auto made = std::make_unique<testing::SyncClientTerminal>(folder, std::move(extra));
  made->signInAndLoad(address, user, password);
  made->container->read(syncModeProvider.notifier())->setClientMode();
  made->container->read(authProvider.notifier())
      ->setSignedInUser(UserViewModel{
          .id = testing::valueText(server.database(), "SELECT id FROM users WHERE name = '" + user + "'"),
          .name = user,
          .role = role});
  return made;
}

/// Runs the loop until `done`, advancing the server's clock 150 ms every
/// 200 ms of waiting so that its live queries answer; `done()` at the end,
/// false only once the hang guard has passed.
inline bool untilServed(ServerDevice& server, const std::function<bool()>& done) {
  using namespace std::chrono_literals;
  for (auto waited = 0ms; waited < testing::kHangGuard; waited += 200ms) {
    if (runUntil(done, 200ms)) return true;
    server.clock().advance(150ms);
  }
  return done();
}

}  // namespace tarvex::widgettest
