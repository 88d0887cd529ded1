// SPDX-License-Identifier: MIT
#pragma once
// Discovery for a test client: it neither listens on the network nor sends,
// so a connect's stop and restart of discovery touch no socket of the machine.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/async/clock.h"
#include "core/providers/provider_container.h"
#include "network/client/server_discovery_service.h"
#include "network/providers/server_discovery.h"

namespace tarvex::testing {

/// Overrides serverDiscoveryProvider; `onStart` (may be empty) runs at each start.
inline Override quietDiscovery(std::shared_ptr<Clock> clock, std::function<void()> onStart = {}) {
  ServerDiscoveryOptions quiet;
  quiet.listenPort = 0;
  quiet.clock = std::move(clock);
  quiet.interfaces = [] { return std::vector<Ipv4InterfaceAddress>{}; };
  quiet.send = [](GSocket*, const std::string&, std::uint16_t, std::string_view) {};
  quiet.scan.interfaces = quiet.interfaces;
  return serverDiscoveryProvider.overrideWith([quiet, onStart](Ref&) {
    return std::make_shared<ServerDiscovery>([quiet, onStart] {
      if (onStart) onStart();
      return std::make_shared<ServerDiscoveryService>(quiet);
    });
  });
}

}  // namespace tarvex::testing
