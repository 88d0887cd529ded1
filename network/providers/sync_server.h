// SPDX-License-Identifier: MIT
#pragma once
// The server of server mode as the screens see it: owns one WebSocket server
// and one announcement service, made anew at every start and dropped at every
// stop, and publishes a small record of their state.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/async/completion.h"
#include "core/async/task.h"
#include "core/providers/notifier.h"
#include "core/providers/provider.h"
#include "core/streams/stream.h"
#include "core/values/value_type.h"
#include "data/types/date_time.h"
#include "network/server/transport/announcement_service.h"
#include "network/server/commands/mutation_service.h"
#include "network/server/transport/websocket_server.h"
#include "network/sync/client_info.h"

namespace tarvex {

/// The server's status and counters as of the last update (the end of a
/// start, each accepted greeting, each removed client); traffic alone does
/// not update it. The initial record is also the record of a stopped server.
struct SyncServerState {
  bool isRunning = false;
  std::int64_t clientCount = 0;
  std::optional<DateTime> startTime;
  std::int64_t totalOperations = 0;
  std::int64_t bytesSent = 0;
  std::int64_t bytesReceived = 0;

  bool operator==(const SyncServerState&) const = default;
};

/// What the held server and announcement service are made with. The ports
/// are those of the shop's network (8080 and 45454); tests choose others.
struct SyncServerOptions {
  WebSocketServerOptions webSocket;
  ServerAnnouncementOptions announcement;
};

/// The options of every start; tests override it.
extern const Provider<SyncServerOptions> syncServerOptionsProvider;

/// Starts, stops and restarts run one after the other, each waiting for the
/// one called before it, so two calls never hold two servers at once.
class SyncServer : public Notifier<SyncServerState>, public std::enable_shared_from_this<SyncServer> {
 public:
  /// Reads the mode, the database and the sync settings from `container` at
  /// each start.
  SyncServer(ProviderContainer& container, SyncServerOptions options);
  /// dispose().
  ~SyncServer() override;

  /// Switches the mode to server, waits for the loaded settings, stops a
  /// server still held, then starts the WebSocket server and the
  /// announcement service with the device's server name. On any failure
  /// whatever was started is closed again (the port is free) and the record
  /// is the stopped one; the error is raised.
  Task<void> start();
  /// Closes every connection and the listener, stops announcing, publishes
  /// the stopped record.
  Task<void> stop();
  /// stop, then start.
  Task<void> restart();
  /// Closes everything at once without waiting (the container's end).
  void dispose();

  /// The port the held server listens on; none when none is held.
  std::optional<int> port() const;
  /// The held server's certificate fingerprint, which clients pin; none when none is held.
  std::optional<std::string> certificateFingerprint() const;
  std::vector<ClientInfo> currentClients() const;
  /// A fresh list at every change of the held server's clients; none while none is held.
  std::optional<Stream<std::vector<ClientInfo>>> clientsStream() const;
  /// Does nothing when no server is held.
  Task<void> disconnectClient(std::string connectionId);
  /// This device's own committed writes, as the journal logged them, for the
  /// signed-in clients; nothing when no server is held.
  void broadcastCommittedChanges(const std::vector<CommittedChange>& changes);

 private:
  class Turn;
  /// After the start, stop or restart asked before it: stops, then starts, the held server.
  Task<void> inTurn(bool stopping, bool starting);
  Task<void> startHeld();
  Task<void> stopHeld();
  void update();

  ProviderContainer& container_;
  SyncServerOptions options_;
  std::shared_ptr<WebSocketServer> webSocket_;
  std::unique_ptr<ServerAnnouncementService> announcement_;
  Completer<void> lastTurn_;  // completed when the last call queued has ended
};

/// The process's server holder; disposing it closes the held server.
extern const NotifierProvider<SyncServer> syncServerProvider;

}  // namespace tarvex
