// SPDX-License-Identifier: MIT
#include "network/sync/discovery_protocol.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <nlohmann/json.hpp>

namespace tarvex {
namespace {

// Checks the texts of the discover and server packets, which magic strings count as which kind,
// and the broadcast address derived from an IPv4 address. A discover packet carries its magic
// alone; replyMagicFor turns that magic into the one a server answers with, which serverPacket
// writes beside the name, port and current time. Two pairs of magics are recognised, and each
// discover magic is answered from its own pair.
TEST(DiscoveryProtocol, ServerPacketIsCompactJsonInKeyOrder) {
  const auto before = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  const std::string text = DiscoveryProtocol::serverPacket(DiscoveryProtocol::kServerMagic, "Caja \"1\" Ñandú");
  const auto after = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();

  const auto packet = nlohmann::ordered_json::parse(text);
  const auto timestamp = packet.at("timestamp").get<std::int64_t>();
  EXPECT_GE(timestamp, before);
  EXPECT_LE(timestamp, after);
  // The parsed timestamp is put back into the expected text, so key order, escaped quotes and the
  // lack of spaces are compared exactly although the time varies.
  EXPECT_EQ(text, "{\"magic\":\"TARVEXPOS_SERVER\",\"name\":\"Caja \\\"1\\\" Ñandú\",\"port\":8080,\"timestamp\":" +
                      std::to_string(timestamp) + "}");
}

TEST(DiscoveryProtocol, NameThatIsNotUtf8StillMakesAPacket) {
  // The byte 0xff never occurs in UTF-8 and this parser rejects it, so the packet cannot carry the
  // name's bytes unchanged.
  const auto packet = nlohmann::json::parse(DiscoveryProtocol::serverPacket("ZUVIN_SERVER", "Caja \xff"));
  EXPECT_EQ(packet.at("magic"), "ZUVIN_SERVER");
  EXPECT_EQ(packet.at("port"), 8080);
}

TEST(DiscoveryProtocol, DiscoverMagicsAndTheirReplies) {
  struct Case {
    std::string_view magic;
    bool discover;
    bool server;
    std::string_view reply;
  };
  // Matching is exact: lower case or a leading space makes a magic unknown. ZUVIN_DISCOVER alone
  // gets ZUVIN_SERVER; the other inputs, even the empty one, get TARVEXPOS_SERVER.
  for (const Case& c : {Case{"TARVEXPOS_DISCOVER", true, false, "TARVEXPOS_SERVER"},
                        Case{"ZUVIN_DISCOVER", true, false, "ZUVIN_SERVER"},
                        Case{"zuvin_discover", false, false, "TARVEXPOS_SERVER"},
                        Case{" ZUVIN_DISCOVER", false, false, "TARVEXPOS_SERVER"},
                        Case{"TARVEXPOS_SERVER", false, true, "TARVEXPOS_SERVER"},
                        Case{"ZUVIN_SERVER", false, true, "TARVEXPOS_SERVER"},
                        Case{"zuvin_server", false, false, "TARVEXPOS_SERVER"},
                        Case{"", false, false, "TARVEXPOS_SERVER"}}) {
    EXPECT_EQ(DiscoveryProtocol::isDiscoverMagic(c.magic), c.discover) << c.magic;
    EXPECT_EQ(DiscoveryProtocol::isServerMagic(c.magic), c.server) << c.magic;
    EXPECT_EQ(DiscoveryProtocol::replyMagicFor(c.magic), c.reply) << c.magic;
  }
}

TEST(DiscoveryProtocol, DiscoverPacketIsTheMagicAlone) {
  EXPECT_EQ(DiscoveryProtocol::discoverPacket(DiscoveryProtocol::kDiscoverMagic), R"({"magic":"TARVEXPOS_DISCOVER"})");
  EXPECT_EQ(DiscoveryProtocol::discoverPacket(DiscoveryProtocol::kLegacyDiscoverMagic), R"({"magic":"ZUVIN_DISCOVER"})");
}

TEST(DiscoveryProtocol, Slash24NetworkOfAnIpv4Address) {
  struct Case {
    std::string_view address;
    std::optional<std::string> base;
  };
  for (const Case& c : {Case{"192.168.1.20", "192.168.1"}, Case{"10.0.0.5", "10.0.0"}, Case{"2001:db8::5", {}},
                        Case{"::ffff:10.0.0.5", {}}, Case{"10.0.5", {}}, Case{"host.example.com", {}}}) {
    EXPECT_EQ(subnetBaseOf(c.address), c.base) << c.address;
    EXPECT_EQ(broadcastAddressOf(c.address), c.base ? std::optional(*c.base + ".255") : std::nullopt) << c.address;
  }
}

}  // namespace
}  // namespace tarvex
