// SPDX-License-Identifier: MIT
#include "network/sync/actor_principal.h"

#include <functional>

namespace tarvex {

// Folds the five fields into one hash; each round also shifts in the running value, so the same
// texts held in different fields generally give different results.
std::size_t ActorPrincipal::hash() const noexcept {
  std::size_t h = 0;
  auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
  mix(std::hash<std::string>{}(userId));
  mix(std::hash<std::string>{}(userName));
  mix(std::hash<int>{}(static_cast<int>(role)));
  mix(std::hash<std::string>{}(deviceId));
  mix(std::hash<std::string>{}(connectionId));
  return h;
}

}  // namespace tarvex
