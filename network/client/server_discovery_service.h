// SPDX-License-Identifier: MIT
#pragma once
// Finds the sync servers of the shop's network and keeps them in one table:
// their announcements and answers on UDP 45454 (a discover packet pair every
// 3 seconds), and a subnet scan every 10 seconds. Entries not heard from for
// 60 seconds go at the sweep every 30 seconds. Everything runs on the main
// context; a generation, raised at every start and stop, drops the results of
// work begun before.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/async/clock.h"
#include "core/async/spawn.h"
#include "core/async/task.h"
#include "core/platform/network_interfaces.h"
#include "core/streams/stream.h"
#include "core/streams/subscription.h"
#include "network/client/discovered_server.h"
#include "network/client/tcp_discovery_service.h"
#include "network/sync/discovery_protocol.h"
#include "network/sync/udp_channel.h"

namespace tarvex {

struct ServerDiscoveryOptions {
  static constexpr std::string_view kLimitedBroadcast = "255.255.255.255";

  /// The port announcements and answers are read on; 0 lets the system choose (tests).
  std::uint16_t listenPort = DiscoveryProtocol::kPort;
  /// The port discover packets are sent to.
  std::uint16_t destinationPort = DiscoveryProtocol::kPort;
  /// Null: systemClock(); the scan takes it too unless it has its own.
  std::shared_ptr<Clock> clock;
  /// Null: listIpv4InterfaceAddresses; the scan takes it too unless it has its own.
  std::function<std::vector<Ipv4InterfaceAddress>()> interfaces;
  /// Null: sendDatagram.
  DatagramSender send;
  /// Each start scans with a fresh TcpDiscoveryService of these options.
  TcpDiscoveryOptions scan;
  /// Where the service's debug lines go. Null: AppLogger::debug.
  std::function<void(std::string_view)> log;
  /// Where the warning about the assumed /24 mask goes. Null: AppLogger::warning, tag "discovery".
  std::function<void(std::string_view)> warn;
};

/// Create it with std::make_shared: a start in progress keeps it alive.
class ServerDiscoveryService : public std::enable_shared_from_this<ServerDiscoveryService> {
 public:
  static constexpr int kBindAttempts = 3;
  static constexpr Clock::Duration kBindRetryDelay{250};
  static constexpr Clock::Duration kRebindDelay{2000};
  static constexpr Clock::Duration kDiscoverInterval{3000};
  static constexpr Clock::Duration kScanInterval{10000};
  static constexpr Clock::Duration kSweepInterval{30000};
  static constexpr std::int64_t kInactiveAfterMs = 60000;

  explicit ServerDiscoveryService(ServerDiscoveryOptions options = {});
  ~ServerDiscoveryService();
  ServerDiscoveryService(const ServerDiscoveryService&) = delete;
  ServerDiscoveryService& operator=(const ServerDiscoveryService&) = delete;

  /// Binds the listening port (three attempts, 250 ms apart), then sends
  /// discover packets, scans and sweeps on their timers. Completes once
  /// running; fails with the last bind error. Does nothing when running or
  /// disposed.
  Task<void> startDiscovery();
  /// Stops every activity and closes both sockets; the table stays. It can
  /// start again.
  void stopDiscovery();
  /// Stops for good and closes the list stream.
  void dispose();

  /// Every published list (after an accepted server packet, a scan pass, a sweep).
  Stream<std::vector<DiscoveredServer>> servers() const { return published_.stream(); }
  const std::vector<DiscoveredServer>& discoveredServers() const { return current_; }
  bool isRunning() const { return running_; }
  /// The port the listening socket is bound to; 0 without one.
  std::uint16_t listenPort() const { return listen_ ? listen_->port() : 0; }

 private:
  Task<std::unique_ptr<UdpChannel>> bindSocket();
  void listenSocket();
  void handlePacket();
  void scheduleRebind();
  void rebind();
  void sendDiscover();
  void sendDiscoverTo(std::string_view bytes, const std::string& target);
  UdpChannel* sendChannel();
  std::optional<std::string> calculateBroadcastAddress(const std::string& address) const;
  void runTcpScan();
  Task<void> runTcpScanPass(std::uint64_t generation, std::shared_ptr<TcpDiscoveryService> scanner);
  void cleanupInactiveServers();
  void store(DiscoveredServer server, bool replace);
  void publish();
  void log(const std::string& line) const { options_.log(line); }

  ServerDiscoveryOptions options_;
  bool running_ = false;
  bool disposed_ = false;
  std::uint64_t generation_ = 0;
  std::shared_ptr<TcpDiscoveryService> scanner_;
  std::unique_ptr<UdpChannel> listen_;
  std::unique_ptr<UdpChannel> send_;
  bool rebindPending_ = false;
  Subscription rebindTimer_;
  Subscription sweepTimer_;
  Subscription discoverTimer_;
  Subscription scanTimer_;
  // In insertion order; a replaced entry keeps its place.
  std::vector<DiscoveredServer> table_;
  std::vector<DiscoveredServer> current_;
  StreamController<std::vector<DiscoveredServer>> published_ = StreamController<std::vector<DiscoveredServer>>::broadcast();
  AsyncScope scans_;
};

}  // namespace tarvex
