// SPDX-License-Identifier: MIT
#include "network/providers/server_discovery.h"

#include "core/async/cancellation.h"
#include "core/utils/app_logger.h"

namespace tarvex {

// Holds one discovery service at a time and publishes its server lists as the notifier's state.
// startDiscovery stores the service, waits for it to start and then subscribes; stopDiscovery
// undoes this, even during a start.
ServerDiscovery::ServerDiscovery(ServiceFactory makeService)
    : Notifier(std::vector<DiscoveredServer>{}), makeService_(std::move(makeService)) {
  if (!makeService_) makeService_ = [] { return std::make_shared<ServerDiscoveryService>(); };
}

ServerDiscovery::~ServerDiscovery() {
  lists_.cancel();
  if (service_) service_->dispose();
}

Task<void> ServerDiscovery::startDiscovery() {
  if (service_) co_return;
  const auto self = shared_from_this();
  auto service = makeService_();
  // Stored before the wait, so a second start returns at once and a stop can dispose it.
  service_ = service;
  try {
    auto start = service->startDiscovery();
    co_await std::move(start);
  } catch (const OperationCancelled&) {
    throw;
  } catch (const std::exception& error) {
    AppLogger::debug(std::string("Server discovery could not start: ") + error.what());
    // A stop and a new start during the wait may have put another service here, which must stay.
    if (service_ == service) service_.reset();
    co_return;
  }
  // Stopped meanwhile.
  if (service_ != service) co_return;
  // The listener holds a bare `this`, so the destructor and stopDiscovery cancel it first.
  lists_ = service->servers().listen([this](const std::vector<DiscoveredServer>& servers) { setState(servers); });
}

void ServerDiscovery::stopDiscovery() {
  lists_.cancel();
  if (service_) service_->dispose();
  service_.reset();
  setState({});
}

}  // namespace tarvex
