// SPDX-License-Identifier: MIT
#pragma once
// One piece of advice for the owner, already in the user's language.
#include <string>

namespace tarvex {

enum class RecommendationPriority { high, medium, low };

/// High 0, medium 1, low 2: the order of the list.
int priorityRank(RecommendationPriority priority);

struct Recommendation {
  RecommendationPriority priority = RecommendationPriority::low;
  std::string title{};
  std::string description{};
  std::string icon{};  ///< the Material name of the card's icon ("trending_down")
  bool operator==(const Recommendation&) const = default;
};

}  // namespace tarvex
