// SPDX-License-Identifier: MIT
#include "network/sync/discovery_protocol.h"

#include <chrono>
#include <nlohmann/json.hpp>

namespace tarvex {

std::string DiscoveryProtocol::serverPacket(std::string_view magic, std::string_view name) {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  nlohmann::ordered_json packet;
  packet["magic"] = std::string(magic);
  packet["name"] = std::string(name);
  packet["port"] = kServerPort;
  packet["timestamp"] = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
  // A name that is not valid UTF-8 must not stop the announcement.
  return packet.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

bool DiscoveryProtocol::isDiscoverMagic(std::string_view value) {
  return value == kDiscoverMagic || value == kLegacyDiscoverMagic;
}

std::string_view DiscoveryProtocol::replyMagicFor(std::string_view magic) {
  return magic == kLegacyDiscoverMagic ? kLegacyServerMagic : kServerMagic;
}

}  // namespace tarvex
