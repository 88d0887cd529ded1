// SPDX-License-Identifier: MIT
#include "core/services/hotspot/hotspot_display.h"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

// Each row compares the whole payload string, so the field order S, T, P and the closing
// semicolons are fixed along with the escaping. In the third row the backslash and semicolon of
// the name become two backslashes, then a backslash and a semicolon; escaping the backslash after
// the semicolon would double the added one.
TEST(HotspotWifiQrPayloadTest, EachSpecialCharacterGetsExactlyOneBackslash) {
  struct Case {
    std::string ssid;
    std::string password;
    std::string payload;
  };
  const std::vector<Case> cases = {
      {"Tienda", "abc12345", "WIFI:S:Tienda;T:WPA;P:abc12345;;"},
      {"Mi;Tienda", "a:b,c\"d\\e", R"(WIFI:S:Mi\;Tienda;T:WPA;P:a\:b\,c\"d\\e;;)"},
      {"\\;", "\\\\;;,,::", R"(WIFI:S:\\\;;T:WPA;P:\\\\\;\;\,\,\:\:;;)"},
      {" Café ñ ", "pässwörd'", "WIFI:S: Café ñ ;T:WPA;P:pässwörd';;"},  // everything else unchanged
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hotspotWifiQrPayload(HotspotConfig(c.ssid, c.password)), c.payload) << c.ssid << " / " << c.password;
  }
}

TEST(SelectHotspotIpTest, PrefersTheSharedNetworksThenTheFirstAddress) {
  using List = std::vector<std::string>;
  struct Case {
    List addresses;
    std::optional<std::string> shown;
  };
  const std::vector<Case> cases = {
      {{"", "192.168.1.20", "10.42.0.1"}, "10.42.0.1"},
      {{"10.42.0.1", "192.168.137.1"}, "192.168.137.1"},
      {{"192.168.137.5", "10.42.0.1", "192.168.137.1"}, "192.168.137.5"},
      {{"10.42.1.1", "10.42.0.1"}, "10.42.1.1"},
      {{"fe80::1"}, "fe80::1"},
      {{"", "192.168.1.20", "172.16.0.4"}, "192.168.1.20"},
      {{"192.168.13.7", "10.421.0.1"}, "192.168.13.7"},  // prefixes, not near misses
      {{}, std::nullopt},
      {{""}, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(selectHotspotIp(c.addresses), c.shown) << ::testing::PrintToString(c.addresses);
}

}  // namespace
}  // namespace tarvex
