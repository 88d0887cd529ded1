// SPDX-License-Identifier: MIT
#include "network/server/queries/query_cache.h"

#include "network/server/queries/query_catalogue.h"

namespace tarvex {

std::optional<Json> QueryCache::get(const std::string& key) {
  auto found = entries_.find(key);
  if (found == entries_.end()) return std::nullopt;
  // The comparison is strict, so an entry exactly 5 seconds old is still served.
  if (clock_->now() - found->second.cachedAt > kLifetime) {
    entries_.erase(found);
    return std::nullopt;
  }
  return found->second.rows;
}

void QueryCache::put(const std::string& key, const std::string& queryType, Json rows) {
  // The dependencies are looked up when the rows are stored and kept with the entry, so invalidate
  // needs no catalogue.
  const auto dependencies = queryDependencies(queryType);
  // Storing under a known key replaces the rows and restarts the lifetime.
  entries_.insert_or_assign(key, Entry{std::move(rows), clock_->now(), {dependencies.begin(), dependencies.end()}});
}

void QueryCache::invalidate(EntityType type) {
  std::erase_if(entries_, [type](const auto& entry) { return entry.second.dependsOn.contains(type); });
}

}  // namespace tarvex
