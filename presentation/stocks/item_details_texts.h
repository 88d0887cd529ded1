// SPDX-License-Identifier: MIT
#pragma once
// Texts of the item details view that are not plain catalogue texts.
#include <optional>
#include <string>
#include <vector>

#include "data/tables/areas.h"

namespace tarvex {

/// A recipe quantity as a plain decimal number: the shortest form that reads
/// back as the same value, a whole one with ".0" (2 → "2.0", 0.25 → "0.25").
std::string recipeQuantityText(double quantity);

/// The area's name, or "-" without an area, without a loaded list, for an
/// area that no longer exists or one without a name.
std::string detailsAreaName(const std::optional<std::vector<Area>>& areas, const std::optional<std::string>& areaId);

/// "-" for an empty text.
std::string orDash(const std::optional<std::string>& text);

}  // namespace tarvex
