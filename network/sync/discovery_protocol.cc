// SPDX-License-Identifier: MIT
#include "network/sync/discovery_protocol.h"

#include <arpa/inet.h>

#include <chrono>
#include <nlohmann/json.hpp>

namespace tarvex {

// Builds the JSON datagrams of server discovery, sorts the magic words in them and derives /24
// addresses. A search carries a discover magic, replyMagicFor picks the matching server magic, and
// serverPacket wraps that with the name and port. The ordered JSON type keeps the keys in the
// order they are set.
std::string DiscoveryProtocol::discoverPacket(std::string_view magic) {
  nlohmann::ordered_json packet;
  packet["magic"] = std::string(magic);
  return packet.dump();
}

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

bool DiscoveryProtocol::isServerMagic(std::string_view value) {
  return value == kServerMagic || value == kLegacyServerMagic;
}

std::string_view DiscoveryProtocol::replyMagicFor(std::string_view magic) {
  // Unknown words get the current magic too, so this is no check; isDiscoverMagic is.
  return magic == kLegacyDiscoverMagic ? kLegacyServerMagic : kServerMagic;
}

std::optional<std::string> subnetBaseOf(std::string_view address) {
  in_addr parsed{};
  // inet_pton needs a terminated string, which a string_view does not promise.
  const std::string text(address);
  // inet_pton takes only the dotted-quad form: exactly four parts.
  if (inet_pton(AF_INET, text.c_str(), &parsed) != 1) return std::nullopt;
  // The last dot surely exists once the address has parsed.
  return text.substr(0, text.rfind('.'));
}

std::optional<std::string> broadcastAddressOf(std::string_view address) {
  auto base = subnetBaseOf(address);
  if (!base) return std::nullopt;
  return *base + ".255";
}

}  // namespace tarvex
