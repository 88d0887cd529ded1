// SPDX-License-Identifier: MIT
#pragma once
// How many images the server holds for each product or ingredient, as the
// payloads it sends say ("imageCount"). Lives for the whole process, in
// memory only.
#include <map>
#include <optional>
#include <string>

#include "data/enums/entity_type.h"

namespace tarvex {

class RemoteImageIndex {
 public:
  /// Replaces the entity's count; a negative count is kept as 0.
  void registerCount(EntityType type, const std::string& id, long long count);
  /// The known count, or none.
  std::optional<long long> countOf(EntityType type, const std::string& id) const;
  void invalidate(EntityType type, const std::string& id);

 private:
  static std::string keyFor(EntityType type, const std::string& id);
  std::map<std::string, long long> counts_;
};

}  // namespace tarvex
