// SPDX-License-Identifier: MIT
#pragma once

// The areas that screens list and edit. The lists and the stream follow the
// areas repository (a change of mode rebuilds them); the two lists are
// computed once and kept until an operation below invalidates them. A
// failure of the lists and the operations is raised as it came (a refused
// write as its Refusal), and nothing after the failing step runs.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/providers/provider.h"
#include "data/tables/areas.h"

namespace tarvex {

/// Every area, newest first.
extern const FutureProvider<std::vector<Area>> getAreasProvider;
/// The active areas, by name.
extern const FutureProvider<std::vector<Area>> getActiveAreasProvider;
/// Every area, newest first, again after each change.
extern const StreamProvider<std::vector<Area>> watchAreasProvider;

struct AreaFields {
  std::string name;
  std::optional<std::string> description = std::nullopt;
  std::optional<std::int64_t> iconCode = std::nullopt;
  std::optional<std::int64_t> colorValue = std::nullopt;
  bool active = true;
};

/// A new area under a new id, created and updated now; then both lists are invalidated.
Task<void> createArea(ProviderContainer& container, AreaFields fields);
/// The area with the new fields, updated now (created as it was); an id
/// without an area does nothing. Then both lists are invalidated.
Task<void> updateArea(ProviderContainer& container, std::string areaId, AreaFields fields);
/// Deletes the area, invalidates both lists, then takes the area out of the
/// products held in the open carts (`clearFromCarts`, when given). A refused
/// deletion clears nothing.
Task<void> deleteArea(ProviderContainer& container, std::string areaId,
                      std::function<void(const std::string& areaId)> clearFromCarts = {});

}  // namespace tarvex
