// SPDX-License-Identifier: MIT
#pragma once
// Recent live-query results by registry key, so that many sessions opening
// the same screen cost one evaluation. A result lives 5 seconds, or until a
// change of an entity type its query depends on drops it.
#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>

#include "core/async/clock.h"
#include "core/values/value_type.h"
#include "data/enums/entity_type.h"

namespace tarvex {

class QueryCache {
 public:
  static constexpr std::chrono::microseconds kLifetime{5'000'000};

  explicit QueryCache(std::shared_ptr<Clock> clock) : clock_(std::move(clock)) {}

  /// The stored rows while at most 5 s old; an older entry is dropped.
  std::optional<Json> get(const std::string& key);
  /// Stores the rows now, depending on the query type's entity types (none
  /// for a type the dependency table lacks).
  void put(const std::string& key, const std::string& queryType, Json rows);
  /// Drops every result that depends on the entity type.
  void invalidate(EntityType type);

 private:
  struct Entry {
    Json rows;
    Clock::TimePoint cachedAt;
    std::set<EntityType> dependsOn;
  };

  std::shared_ptr<Clock> clock_;
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace tarvex
