// SPDX-License-Identifier: MIT
#include "presentation/stocks/item_details_texts.h"

#include <charconv>
#include <cmath>

namespace tarvex {

// Words recipe quantities, area names and optional texts for the details view, with "-" standing
// for a missing or empty text. Values that are not finite are named before the conversion.
std::string recipeQuantityText(double quantity) {
  if (!std::isfinite(quantity)) return std::isnan(quantity) ? "NaN" : (quantity > 0 ? "Infinity" : "-Infinity");
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, quantity);
  std::string text(buffer, error == std::errc() ? end : buffer);
  // An exponent also counts as complete: 2 becomes "2.0", but 1e+20 stays as it is.
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

std::string detailsAreaName(const std::optional<std::vector<Area>>& areas, const std::optional<std::string>& areaId) {
  if (!areas || !areaId) return "-";
  for (const Area& area : *areas) {
    if (area.id == *areaId) return area.name.empty() ? "-" : area.name;
  }
  return "-";
}

std::string orDash(const std::optional<std::string>& text) {
  if (!text || text->empty()) return "-";
  return *text;
}

}  // namespace tarvex
