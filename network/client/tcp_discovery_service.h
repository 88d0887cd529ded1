// SPDX-License-Identifier: MIT
#pragma once
// The subnet scan: every address a.b.c.1 to a.b.c.254 of each /24 network of
// the machine's IPv4 addresses is asked for the server's status, a bounded
// number of questions at a time.
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/async/clock.h"
#include "core/async/task.h"
#include "core/platform/network_interfaces.h"
#include "network/client/discovered_server.h"
#include "network/sync/discovery_protocol.h"

namespace tarvex {

using ServerProbe = std::function<Task<std::optional<DiscoveredServer>>(std::string address)>;

struct TcpDiscoveryOptions {
  static constexpr std::size_t kMaxConcurrentProbes = 32;
  static constexpr Clock::Duration kProbeLimit{500};

  /// The port asked on every address.
  int port = DiscoveryProtocol::kServerPort;
  std::size_t maxConcurrentProbes = kMaxConcurrentProbes;
  /// The limit of each step of one probe.
  Clock::Duration probeLimit = kProbeLimit;
  /// Null: systemClock().
  std::shared_ptr<Clock> clock;
  /// Null: listIpv4InterfaceAddresses.
  std::function<std::vector<Ipv4InterfaceAddress>()> interfaces;
  /// Null: probeServerStatus on `port` with `probeLimit`.
  ServerProbe probe;
  /// Where the scan's debug lines go. Null: AppLogger::debug.
  std::function<void(std::string_view)> log;
};

class TcpDiscoveryService {
 public:
  explicit TcpDiscoveryService(TcpDiscoveryOptions options = {});

  /// The addresses one pass asks, in order and without repeats: the /24 of
  /// every address that is not a loopback one, the machine's own included.
  std::vector<std::string> candidateAddresses() const;
  /// One pass over the candidates; the servers in the order their answers
  /// came. Never fails for a single address.
  Task<std::vector<DiscoveredServer>> scan();
  /// The pass in progress takes no further address; each question in flight
  /// ends on its own.
  void stop() { *stopped_ = true; }
  bool isStopped() const { return *stopped_; }

 private:
  TcpDiscoveryOptions options_;
  std::shared_ptr<bool> stopped_ = std::make_shared<bool>(false);
};

}  // namespace tarvex
