// SPDX-License-Identifier: MIT
#pragma once
// The machine's IPv4 interface addresses, as the operating system lists them:
// what the sync server logs at start, what its announcement broadcasts to and
// what a client's discovery sends to and scans.
#include <string>
#include <vector>

namespace tarvex {

struct Ipv4InterfaceAddress {
  std::string interfaceName;
  /// Dotted text, "192.168.1.20".
  std::string address;
  /// On a loopback interface or in 127.0.0.0/8.
  bool loopback = false;
  /// In 169.254.0.0/16.
  bool linkLocal = false;

  bool operator==(const Ipv4InterfaceAddress&) const = default;
};

/// Interface by interface, in the system's order. @throw std::system_error
/// when the interfaces cannot be listed.
std::vector<Ipv4InterfaceAddress> listIpv4InterfaceAddresses();

}  // namespace tarvex
