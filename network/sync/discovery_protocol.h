// SPDX-License-Identifier: MIT
#pragma once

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

  /// {"magic", "name", "port": 8080, "timestamp": epoch milliseconds now} as compact JSON text.
  static std::string serverPacket(std::string_view magic, std::string_view name);
  static bool isDiscoverMagic(std::string_view value);
  /// "ZUVIN_SERVER" for "ZUVIN_DISCOVER", "TARVEXPOS_SERVER" for anything else.
  static std::string_view replyMagicFor(std::string_view magic);
};

}  // namespace tarvex
