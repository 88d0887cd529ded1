// SPDX-License-Identifier: MIT
#include "network/client/tcp_discovery_service.h"

#include <algorithm>
#include <set>
#include <stop_token>

#include "core/async/cancellation.h"
#include "core/async/spawn.h"
#include "core/utils/app_logger.h"
#include "network/client/server_status_probe.h"

namespace tarvex {
namespace {

// What the workers of one pass share: one cursor, so that no two of them ask
// the same address.
struct ScanPass {
  // Scans the local /24 networks for servers: candidateAddresses() lists the hosts, and scan()
  // shares them among a bounded number of scanWorker coroutines. Each worker takes the next
  // address through the cursor, awaits the probe and adds a server it finds to the common list,
  // until the addresses run out or stop() has set the flag. Cursor and list have no lock, so the
  // workers must run on one thread.
  std::vector<std::string> candidates;
  std::size_t cursor = 0;
  std::vector<DiscoveredServer> found;
  ServerProbe probe;
  // The service's own flag, shared so that stop() reaches a running pass. Nothing clears it: later
  // passes of the same service ask no address.
  std::shared_ptr<bool> stopped;
};

Task<void> scanWorker(std::shared_ptr<ScanPass> pass) {
  while (!*pass->stopped && pass->cursor < pass->candidates.size()) {
    // Read and advanced with no await between, so two workers cannot take the same address.
    std::string address = pass->candidates[pass->cursor++];
    std::optional<DiscoveredServer> server;
    try {
      auto asked = pass->probe(std::move(address));
      server = co_await std::move(asked);
    } catch (const OperationCancelled&) {
      // A cancellation ends the worker instead of counting as an address without a server.
      throw;
    } catch (const std::exception&) {
      // A failed question means no server there.
    }
    if (server) pass->found.push_back(std::move(*server));
  }
}

}  // namespace

TcpDiscoveryService::TcpDiscoveryService(TcpDiscoveryOptions options) : options_(std::move(options)) {
  // Filled first, because the default probe below captures the clock.
  if (!options_.clock) options_.clock = systemClock();
  if (!options_.interfaces) options_.interfaces = listIpv4InterfaceAddresses;
  if (!options_.log) options_.log = [](std::string_view line) { AppLogger::debug(line); };
  if (!options_.probe) {
    options_.probe = [port = options_.port, clock = options_.clock, limit = options_.probeLimit](std::string address) {
      return probeServerStatus(std::move(address), port, clock, limit);
    };
  }
}

std::vector<std::string> TcpDiscoveryService::candidateAddresses() const {
  std::vector<std::string> candidates;
  std::set<std::string> seen;
  try {
    for (const Ipv4InterfaceAddress& entry : options_.interfaces()) {
      if (entry.loopback) continue;
      const auto base = subnetBaseOf(entry.address);
      if (!base || !seen.insert(*base).second) continue;
      for (int host = 1; host <= 254; ++host) candidates.push_back(*base + "." + std::to_string(host));
    }
  } catch (const std::exception& error) {
    options_.log(std::string("TcpDiscovery: Error listing interfaces: ") + error.what());
  }
  return candidates;
}

Task<std::vector<DiscoveredServer>> TcpDiscoveryService::scan() {
  auto pass = std::make_shared<ScanPass>();
  pass->candidates = candidateAddresses();
  pass->probe = options_.probe;
  pass->stopped = stopped_;
  if (pass->candidates.empty()) co_return std::vector<DiscoveredServer>{};

  options_.log("TcpDiscovery: Scanning " + std::to_string(pass->candidates.size()) + " IPs on port " +
               std::to_string(options_.port) + " (max " + std::to_string(options_.maxConcurrentProbes) +
               " concurrent)");
  const std::stop_token stop = co_await currentStopToken();
  {
    // Declared before the stop callback and so destroyed after it: the callback cannot reach a
    // scope that is gone.
    AsyncScope workers;
    // A stop request on the pass ends the questions in flight at once.
    std::stop_callback forward(stop, [&workers] { workers.requestStop(); });
    // With 254 addresses and a limit of 32, 32 workers start; a limit of 0 still starts one.
    const std::size_t count = std::min(pass->candidates.size(), std::max<std::size_t>(1, options_.maxConcurrentProbes));
    for (std::size_t i = 0; i < count; ++i) workers.spawn(scanWorker(pass));
    auto allEnded = workers.join();
    co_await std::move(allEnded);
  }
  // A cancelled pass gives up its partial list, while one ended by stop() returns what it has
  // found.
  if (stop.stop_requested()) throw OperationCancelled();
  options_.log("TcpDiscovery: Found " + std::to_string(pass->found.size()) + " server(s)");
  co_return std::move(pass->found);
}

}  // namespace tarvex
