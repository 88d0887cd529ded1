// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/services/hotspot/hotspot_config.h"

namespace tarvex {

// What the access-point card shows: the join code and the address.

/// The text of the Wi-Fi QR code that joins the access point:
/// "WIFI:S:<name>;T:WPA;P:<pass phrase>;;", with "\", ";", ",", ":" and '"'
/// in both fields preceded by a backslash. WPA always; never the hidden flag.
std::string hotspotWifiQrPayload(const HotspotConfig& config);

/// The address to show for the access point among the machine's addresses
/// (empty texts ignored): the first in 192.168.137.*, else the first in
/// 10.42.*, else the first of the list; none when the list has no address.
std::optional<std::string> selectHotspotIp(const std::vector<std::string>& addresses);

}  // namespace tarvex
