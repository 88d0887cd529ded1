// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tarvex {

/// @brief Which lines of a cart list entered since its previous build, so
/// that only those slide in. The lines a cart holds when it is first shown,
/// or when the list switches to another cart, are never new.
class CartEntryTracker {
 public:
  /// The ids to animate as new for this build of the cart's lines.
  std::set<std::string> update(const std::string& instanceId, const std::vector<std::string>& lineIds);
  /// Forgets the pending new ids; returns the (now empty) set.
  std::set<std::string> consumeNew();

  const std::set<std::string>& pending() const { return pendingIds_; }

 private:
  std::optional<std::string> trackedInstanceId_;
  std::set<std::string> seenIds_;
  std::set<std::string> pendingIds_;
};

}  // namespace tarvex
