// SPDX-License-Identifier: MIT
#pragma once

#include <string>
#include <string_view>

namespace tarvex {

/// Whether the machine's access point is on, as last read from the network
/// manager; `unknown` when it could not be read.
enum class HotspotState { off, on, unknown };

/// The member's name: "off", "on", "unknown".
std::string_view nameOf(HotspotState state);
/// "HotspotState." followed by the member's name.
std::string toString(HotspotState state);

}  // namespace tarvex
