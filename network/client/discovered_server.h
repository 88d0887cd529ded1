// SPDX-License-Identifier: MIT
#pragma once
// A sync server seen on the shop's network, or typed in by the user (then
// with empty metadata).
#include <cstdint>
#include <map>
#include <string>

namespace tarvex {

struct DiscoveredServer {
  std::string name{};
  /// Dotted IPv4 address.
  std::string ipAddress{};
  /// The server's HTTPS and WebSocket port.
  int port = 0;
  /// What finding it told: "lastSeen" (the server's clock, epoch milliseconds)
  /// from an announcement, "clients" from the subnet scan.
  std::map<std::string, std::string> metadata{};

  bool operator==(const DiscoveredServer&) const = default;

  /// "ws://" address ":" port "/ws", the address form the settings keep; the
  /// connection opens it over TLS (the server speaks nothing else).
  std::string url() const;
  /// The discovery table's key: address ":" port.
  std::string key() const;
  /// "DiscoveredServer(name at address:port)", for logs.
  std::string text() const;
};

}  // namespace tarvex
