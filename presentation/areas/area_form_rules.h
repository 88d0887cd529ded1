// SPDX-License-Identifier: MIT
#pragma once
// The areas screen without its widgets: what the dialog stores, its one
// check, the summary's counts and the operations it calls.
#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "data/tables/areas.h"
#include "repositories/areas/area_providers.h"

namespace tarvex {

class ProviderContainer;

/// The icon of an area without one (a place pin) and the dialog's colour.
inline constexpr std::int64_t kDefaultAreaIconCode = 62124;  // 0xF2AC
inline constexpr std::int64_t kDefaultAreaColour = 0xFF1976D2;

struct AreaDraft {
  std::string name{};
  std::string description{};
  std::int64_t iconCode = kDefaultAreaIconCode;
  std::int64_t colorValue = kDefaultAreaColour;
  bool active = true;
};

/// The dialog's start: the area's values, the defaults where it has none.
AreaDraft areaDraftOf(const std::optional<Area>& area);
/// What a draft stores: the name trimmed, the description as typed (none
/// when empty); none when the trimmed name is empty.
std::optional<AreaFields> areaFieldsOf(const AreaDraft& draft);
/// The area's own values with only `active` turned (an unset icon or colour stays unset).
AreaFields toggledAreaFields(const Area& area);

struct AreaCounts {
  int all = 0, active = 0, paused = 0;
  bool operator==(const AreaCounts&) const = default;
};
AreaCounts areaCounts(const std::vector<Area>& areas);

/// Creates or updates; refused commands and failures are raised.
/// @throw std::invalid_argument with sElNombreEsObligatorio for a blank name.
Task<void> saveArea(ProviderContainer& container, std::optional<Area> existing, AreaDraft draft);
/// Deletes the area and takes it out of the open carts' lines.
Task<void> deleteAreaEverywhere(ProviderContainer& container, std::string id);

}  // namespace tarvex
