// SPDX-License-Identifier: MIT
#include "core/services/hotspot/hotspot_display.h"

#include <algorithm>
#include <string_view>

namespace tarvex {
namespace {

// One pass that puts a backslash before each special character gives the
// same text as replacing the backslashes first and then each other one.
std::string qrEscape(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    if (c == '\\' || c == ';' || c == ',' || c == ':' || c == '"') escaped.push_back('\\');
    escaped.push_back(c);
  }
  return escaped;
}

}  // namespace

std::string hotspotWifiQrPayload(const HotspotConfig& config) {
  return "WIFI:S:" + qrEscape(config.ssid()) + ";T:WPA;P:" + qrEscape(config.password()) + ";;";
}

std::optional<std::string> selectHotspotIp(const std::vector<std::string>& addresses) {
  std::vector<std::string> present;
  std::copy_if(addresses.begin(), addresses.end(), std::back_inserter(present),
               [](const std::string& address) { return !address.empty(); });
  if (present.empty()) return std::nullopt;
  for (std::string_view prefix : {std::string_view("192.168.137."), std::string_view("10.42.")}) {
    const auto found = std::find_if(present.begin(), present.end(),
                                    [prefix](const std::string& address) { return address.starts_with(prefix); });
    if (found != present.end()) return *found;
  }
  return present.front();
}

}  // namespace tarvex
