// SPDX-License-Identifier: MIT
#include "core/services/hotspot/hotspot_state.h"

namespace tarvex {

// Turns a state into text; a value outside the enumerators also reads "unknown", because the
// fallback return sits after the switch.
std::string_view nameOf(HotspotState state) {
  switch (state) {
    case HotspotState::off:
      return "off";
    case HotspotState::on:
      return "on";
    case HotspotState::unknown:
      break;
  }
  return "unknown";
}

std::string toString(HotspotState state) { return "HotspotState." + std::string(nameOf(state)); }

}  // namespace tarvex
