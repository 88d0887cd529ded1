// SPDX-License-Identifier: MIT
#include "network/sync/discovery_protocol.h"

#include <gtest/gtest.h>

#include <chrono>
#include <nlohmann/json.hpp>

namespace tarvex {
namespace {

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
  EXPECT_EQ(text, "{\"magic\":\"TARVEXPOS_SERVER\",\"name\":\"Caja \\\"1\\\" Ñandú\",\"port\":8080,\"timestamp\":" +
                      std::to_string(timestamp) + "}");
}

TEST(DiscoveryProtocol, NameThatIsNotUtf8StillMakesAPacket) {
  const auto packet = nlohmann::json::parse(DiscoveryProtocol::serverPacket("ZUVIN_SERVER", "Caja \xff"));
  EXPECT_EQ(packet.at("magic"), "ZUVIN_SERVER");
  EXPECT_EQ(packet.at("port"), 8080);
}

TEST(DiscoveryProtocol, DiscoverMagicsAndTheirReplies) {
  struct Case {
    std::string_view magic;
    bool discover;
    std::string_view reply;
  };
  for (const Case& c : {Case{"TARVEXPOS_DISCOVER", true, "TARVEXPOS_SERVER"},
                        Case{"ZUVIN_DISCOVER", true, "ZUVIN_SERVER"},
                        Case{"zuvin_discover", false, "TARVEXPOS_SERVER"},
                        Case{" ZUVIN_DISCOVER", false, "TARVEXPOS_SERVER"},
                        Case{"TARVEXPOS_SERVER", false, "TARVEXPOS_SERVER"},
                        Case{"ZUVIN_SERVER", false, "TARVEXPOS_SERVER"},
                        Case{"", false, "TARVEXPOS_SERVER"}}) {
    EXPECT_EQ(DiscoveryProtocol::isDiscoverMagic(c.magic), c.discover) << c.magic;
    EXPECT_EQ(DiscoveryProtocol::replyMagicFor(c.magic), c.reply) << c.magic;
  }
}

}  // namespace
}  // namespace tarvex
