// SPDX-License-Identifier: MIT
#include "presentation/icons/icon_picker_cells.h"

#include <algorithm>
#include <string>

#include "core/utils/text_normalizer.h"
#include "presentation/icons/app_icons.h"
#include "presentation/icons/payment_brand_icons.h"

namespace tarvex {

// Fills the picker's grid in two passes, brands first and then glyphs, testing both against one
// lower-cased copy of the query.
std::vector<IconPickerCell> iconPickerCells(std::string_view query) {
  const std::string lowered = TextNormalizer::lowerCase(query);
  // An empty query is found at position 0 of any text, so it needs no case of its own.
  auto passes = [&lowered](std::string_view text) { return text.find(lowered) != std::string_view::npos; };
  std::vector<IconPickerCell> cells;
  for (const PaymentBrandIconEntry& brand : PaymentBrandIcons::all()) {
    if (passes(brand.name) || std::ranges::any_of(brand.keywords, passes))
      cells.push_back({brand.id, brand.name, brand.assetPath});
  }
  for (const IconEntry& icon : AppIcons::deduplicatedEntries()) {
    // The empty asset path marks the cell as a glyph.
    if (passes(icon.name)) cells.push_back({icon.codePoint, icon.name, {}});
  }
  return cells;
}

}  // namespace tarvex
