// SPDX-License-Identifier: MIT
#pragma once
// The servers found on the shop's network, for the client set-up screen: it
// starts discovery when it opens and stops it when it closes; the session
// holder stops it while connected.
#include <functional>
#include <memory>
#include <vector>

#include "core/async/task.h"
#include "core/providers/notifier.h"
#include "core/providers/provider.h"
#include "core/streams/subscription.h"
#include "network/client/discovered_server.h"
#include "network/client/server_discovery_service.h"

namespace tarvex {

/// Create it with std::make_shared: a start in progress keeps it alive.
class ServerDiscovery : public Notifier<std::vector<DiscoveredServer>>,
                        public std::enable_shared_from_this<ServerDiscovery> {
 public:
  using ServiceFactory = std::function<std::shared_ptr<ServerDiscoveryService>()>;

  /// Null factory: a service with the real ports, sockets and clock.
  explicit ServerDiscovery(ServiceFactory makeService = {});
  ~ServerDiscovery() override;

  /// Starts a new service unless one is held; its lists become the state. A
  /// failed start is logged and leaves the list as it was; never fails.
  Task<void> startDiscovery();
  /// Stops and drops the service and publishes an empty list.
  void stopDiscovery();

 private:
  ServiceFactory makeService_;
  std::shared_ptr<ServerDiscoveryService> service_;
  Subscription lists_;
};

inline const NotifierProvider<ServerDiscovery> serverDiscoveryProvider{
    [](Ref&) { return std::make_shared<ServerDiscovery>(); }};

}  // namespace tarvex
