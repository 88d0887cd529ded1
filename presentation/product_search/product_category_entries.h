// SPDX-License-Identifier: MIT
#pragma once
// What the category navigator lists, and the widths its shapes take.
#include <optional>
#include <string>
#include <vector>

#include "core/l10n/app_localizations.h"
#include "data/tables/product_categories.h"
#include "presentation/theme/argb_colour.h"
#include "repositories/product_categories/product_category_selection.h"

namespace tarvex {

struct ProductCategoryEntry {
  int icon = 0;
  std::string label;
  ProductCategorySelection selection;
  /// A category's own colour; none for the two fixed entries.
  std::optional<Argb> colour;
  bool operator==(const ProductCategoryEntry&) const = default;
};

/// "All", "No category", then one entry per category in the given order:
/// its stored icon and colour, or those its name suggests when it has none.
std::vector<ProductCategoryEntry> productCategoryEntries(const std::vector<ProductCategory>& categories,
                                                         const AppLocalizations& l10n);

/// From this width given to the search block below its field the categories
/// are a side panel; narrower, a strip of chips above the products.
inline constexpr int kProductSearchSidePanelFrom = 600;
inline constexpr int kProductCategoryChipStripHeight = 40;
inline constexpr int kProductCategoryPanelExpandedWidth = 220;
inline constexpr int kProductCategoryPanelCollapsedWidth = 72;

inline bool productSearchUsesSidePanel(int width) { return width >= kProductSearchSidePanelFrom; }

}  // namespace tarvex
