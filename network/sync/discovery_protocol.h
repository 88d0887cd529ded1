// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarvex {

/// The UDP datagrams by which servers announce themselves and clients look
/// for them, on port 45454.
struct DiscoveryProtocol {
  static constexpr int kPort = 45454;
  static constexpr int kServerPort = 8080;
  static constexpr std::string_view kServerMagic = "TARVEXPOS_SERVER";
  static constexpr std::string_view kLegacyServerMagic = "ZUVIN_SERVER";
  static constexpr std::string_view kDiscoverMagic = "TARVEXPOS_DISCOVER";
  static constexpr std::string_view kLegacyDiscoverMagic = "ZUVIN_DISCOVER";

  /// {"magic"} as compact JSON text.
  static std::string discoverPacket(std::string_view magic);
  /// {"magic", "name", "port": 8080, "timestamp": epoch milliseconds now} as compact JSON text.
  static std::string serverPacket(std::string_view magic, std::string_view name);
  static bool isDiscoverMagic(std::string_view value);
  static bool isServerMagic(std::string_view value);
  /// "ZUVIN_SERVER" for "ZUVIN_DISCOVER", "TARVEXPOS_SERVER" for anything else.
  static std::string_view replyMagicFor(std::string_view magic);
};

/// The broadcast address of an IPv4 address, taken as a /24 network whatever
/// the interface's real netmask ("192.168.1.20" gives "192.168.1.255"); none
/// for anything that is not a dotted IPv4 address.
std::optional<std::string> broadcastAddressOf(std::string_view address);

/// The /24 network of an IPv4 address: its first three parts ("192.168.1" for
/// "192.168.1.20"); none for anything that is not a dotted IPv4 address.
std::optional<std::string> subnetBaseOf(std::string_view address);

}  // namespace tarvex
