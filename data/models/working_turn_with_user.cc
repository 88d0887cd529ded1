// SPDX-License-Identifier: MIT
#include "data/models/working_turn_with_user.h"

#include <stdexcept>

#include "data/models/working_turn_duration.h"

namespace tarvex {

// Worked out on every call and not stored, so the text follows the current language and an end
// time set later.
std::string WorkingTurnWithUser::duration() const {
  return workingTurnDurationText(workingTurn.startTime, workingTurn.endTime);
}

std::size_t WorkingTurnWithUser::hash() const {
  // Seeded with the type, so that the pair never hashes like its parts.
  std::size_t seed = std::hash<std::string_view>{}("WorkingTurnWithUser");
  for (std::size_t part : {workingTurn.hash(), user.hash()}) {
    // Mixing in the shifted seed makes the result depend on the order of the parts, which a plain
    // XOR of the two hashes would not.
    seed ^= part + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  }
  return seed;
}

std::string WorkingTurnWithUser::toString() const {
  return "WorkingTurnWithUser(workingTurn: " + workingTurn.toString() + ", user: " + user.toString() + ")";
}

WorkingTurnWithUser WorkingTurnWithUser::fromJson(const nlohmann::ordered_json& json) {
  // Only the presence of the keys is checked; a null under either one passes and is left to that
  // part's own fromJson.
  if (!json.is_object() || !json.contains("workingTurn") || !json.contains("user")) {
    throw std::invalid_argument("A turn with its user needs the keys \"workingTurn\" and \"user\"");
  }
  return {WorkingTurn::fromJson(json.at("workingTurn")), User::fromJson(json.at("user"))};
}

}  // namespace tarvex
