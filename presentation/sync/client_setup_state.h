// SPDX-License-Identifier: MIT
#pragma once
// The client set-up as a state holder: the device's name, the servers found
// on the network or a typed address, then the server's certificate
// fingerprint shown for the user to compare with the server's dashboard, and
// only after the user confirms it the pinned connection. Once the session is
// connected it records client mode and the server and reports through its
// callback; it never navigates.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/async/clock.h"
#include "core/async/spawn.h"
#include "core/async/task.h"
#include "core/providers/notifier.h"
#include "core/streams/subscription.h"
#include "network/client/discovered_server.h"
#include "network/client/sync_client_state.h"
#include "network/providers/sync_settings.h"

namespace tarvex {

class ProviderContainer;
class ServerDiscovery;

struct ClientSetupState {
  bool connecting = false;
  std::optional<std::string> connectionError{};
  std::string deviceName{};
  std::string address{};
  /// False: the discovered servers; true: the address field.
  bool manualEntry = false;
  /// The address rules' message for `address`; none when it is valid.
  std::optional<std::string> addressError{};
  /// The server whose certificate the user is asked to compare before the
  /// connection pins it (kept while that connection is under way).
  std::optional<ChosenSyncServer> pendingServer{};
  /// What the session holder publishes.
  SyncClientState clientState = SyncClientState::disconnected;
  std::optional<std::string> connectedServerName{};
  std::vector<DiscoveredServer> discovered{};
  /// The server this device was last connected to, with the fingerprint it
  /// pinned then; none after a reset or before any connection.
  std::optional<ChosenSyncServer> lastServer{};

  bool operator==(const ClientSetupState&) const = default;
};

/// "Servidor (" host ":" port ")", the name of a server typed in by address.
std::string typedServerName(const std::string& host, int port);

class ClientSetupNotifier : public Notifier<ClientSetupState>,
                            public std::enable_shared_from_this<ClientSetupNotifier> {
 public:
  using OnConnected = std::function<void(bool)>;
  static constexpr Clock::Duration kCertificateTimeout = std::chrono::seconds(10);

  /// Follows the session holder and discovery of `container` while it lives.
  /// `clock` (null: systemClock()) limits the certificate read.
  ClientSetupNotifier(ProviderContainer& container, OnConnected onConnected, std::shared_ptr<Clock> clock = {});
  /// Stops discovery.
  ~ClientSetupNotifier() override;

  /// The first display: the saved device name, or a suggested one saved at
  /// once; discovery started.
  Task<void> start();

  void setDeviceName(std::string name);
  void setAddress(std::string text);
  void setManualEntry(bool manual);

  /// The typed address: the rules, the device name saved, the server's
  /// certificate read; then pendingServer waits for confirmConnection().
  Task<void> connectToAddress();
  /// The same for a server that discovery found.
  Task<void> connectToDiscovered(DiscoveredServer server);
  /// The same for the last server. Whenever the certificate read is the
  /// one that server pinned, the connection follows without asking again.
  Task<void> connectToLast();
  /// Connects to the pending server, pinning the fingerprint the user saw.
  Task<void> confirmConnection();
  /// The user did not recognise the fingerprint: nothing is connected.
  void cancelConnection();
  /// The back arrow: disconnects a session, goes back to local mode with
  /// the repositories rebuilt for it, then `close`.
  Task<void> back(std::function<void()> close);

 private:
  Task<void> prepare(std::string host, int port, std::string name);
  void failed(std::exception_ptr error);
  void onSession(SyncClientState state, std::optional<ChosenSyncServer> server);
  void update(const std::function<void(ClientSetupState&)>& change);

  ProviderContainer& container_;
  OnConnected onConnected_;
  std::shared_ptr<Clock> clock_;
  /// The discovery this screen starts and stops.
  std::shared_ptr<ServerDiscovery> discovery_;
  bool reported_ = false;
  Subscription sessions_;
  Subscription servers_;
  AsyncScope scope_;  // last
};

}  // namespace tarvex
