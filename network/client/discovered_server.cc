// SPDX-License-Identifier: MIT
#include "network/client/discovered_server.h"

namespace tarvex {

// Formats a server's address; url() and text() both build on key(), so the three forms cannot
// disagree.
std::string DiscoveredServer::url() const { return "ws://" + key() + "/ws"; }

std::string DiscoveredServer::key() const { return ipAddress + ":" + std::to_string(port); }

std::string DiscoveredServer::text() const { return "DiscoveredServer(" + name + " at " + key() + ")"; }

}  // namespace tarvex
