// SPDX-License-Identifier: MIT
#include "presentation/pos/cart_entry_tracker.h"

namespace tarvex {

// Compares a cart's lines with its previous build: ids not seen before pile up as pending until
// consumeNew clears them, while the first cart, or a switch to another, only sets the baseline and
// reports nothing.
std::set<std::string> CartEntryTracker::update(const std::string& instanceId, const std::vector<std::string>& lineIds) {
  std::set<std::string> current(lineIds.begin(), lineIds.end());
  if (trackedInstanceId_ && *trackedInstanceId_ == instanceId) {
    for (const std::string& id : current)
      if (!seenIds_.contains(id)) pendingIds_.insert(id);
    seenIds_ = std::move(current);
    return pendingIds_;
  }
  trackedInstanceId_ = instanceId;
  seenIds_ = std::move(current);
  pendingIds_.clear();
  return {};
}

std::set<std::string> CartEntryTracker::consumeNew() {
  pendingIds_.clear();
  return pendingIds_;
}

}  // namespace tarvex
