// SPDX-License-Identifier: MIT
#include "network/client/remote_image_index.h"

#include <algorithm>

namespace tarvex {

// Keeps the latest image count per entity in one map whose key joins type and id, so equal ids of
// different types stay apart. Looking up never inserts, and invalidating brings back the unknown
// state, which differs from a known 0.
std::string RemoteImageIndex::keyFor(EntityType type, const std::string& id) {
  return std::string(enumName(type)) + "/" + id;
}

void RemoteImageIndex::registerCount(EntityType type, const std::string& id, long long count) {
  counts_[keyFor(type, id)] = std::max(count, 0LL);
}

std::optional<long long> RemoteImageIndex::countOf(EntityType type, const std::string& id) const {
  const auto found = counts_.find(keyFor(type, id));
  if (found == counts_.end()) return std::nullopt;
  return found->second;
}

void RemoteImageIndex::invalidate(EntityType type, const std::string& id) { counts_.erase(keyFor(type, id)); }

}  // namespace tarvex
