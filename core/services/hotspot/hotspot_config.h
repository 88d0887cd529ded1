// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/settings/setting_keys.h"

namespace tarvex {

/// The business setting that holds the access point's configuration, as
/// HotspotConfig::toJsonText() writes it. Local to each device.
inline constexpr std::string_view kHotspotConfigSettingKey = SettingKeys::hotspotConfig;

/// True when the network name, trimmed of white space at both ends, has 1 to
/// 32 UTF-16 code units.
bool isValidHotspotSsid(std::string_view ssid);
/// True when the pass phrase (not trimmed) has 8 to 63 UTF-16 code units.
bool isValidHotspotPassword(std::string_view password);

/// The access point's network name and WPA pass phrase, both stored as given.
/// Immutable; a value that exists has passed both rules.
class HotspotConfig {
 public:
  /// Checks the pass phrase first, then the network name; the first that
  /// fails throws ArgumentError named "password" ("debe tener entre 8 y 63
  /// caracteres") or "ssid" ("debe tener entre 1 y 32 caracteres").
  HotspotConfig(std::string ssid, std::string password);

  /// The network name with a new pass phrase from generateHotspotPassword().
  static HotspotConfig withGeneratedPassword(std::string ssid);

  /// The stored setting's value decoded: none for no text, empty text, text
  /// that is not a JSON object with text members "ssid" and "password", or
  /// members that break a rule. Never throws.
  static std::optional<HotspotConfig> fromJsonText(std::optional<std::string_view> text);

  const std::string& ssid() const noexcept { return ssid_; }
  const std::string& password() const noexcept { return password_; }

  /// Compact JSON, "ssid" first: {"ssid":"Tienda","password":"…"}.
  std::string toJsonText() const;
  /// "HotspotConfig(ssid: <name>, password: ***)": never the pass phrase.
  std::string toString() const;
  std::size_t hash() const;

  bool operator==(const HotspotConfig&) const = default;

 private:
  std::string ssid_;
  std::string password_;
};

}  // namespace tarvex

template <>
struct std::hash<tarvex::HotspotConfig> {
  std::size_t operator()(const tarvex::HotspotConfig& config) const { return config.hash(); }
};
