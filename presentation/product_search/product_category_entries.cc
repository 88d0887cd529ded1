// SPDX-License-Identifier: MIT
#include "presentation/product_search/product_category_entries.h"

#include "presentation/icons/app_icons.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/icons/product_category_icon.h"

namespace tarvex {

// Builds the category navigator's rows: two fixed entries, for all products and for those without
// a category, followed by the given categories in their order. Each row carries the selection that
// picking it stands for, so a category is selected by id while its name serves as label.
std::vector<ProductCategoryEntry> productCategoryEntries(const std::vector<ProductCategory>& categories,
                                                         const AppLocalizations& l10n) {
  std::vector<ProductCategoryEntry> entries;
  // The two extra places are for the fixed entries.
  entries.reserve(categories.size() + 2);
  entries.push_back({IconCodes::apps, std::string(l10n.sTodos()), AllProductCategories{}, std::nullopt});
  entries.push_back({IconCodes::labelOff, std::string(l10n.sSinCategoria()), UncategorizedProducts{}, std::nullopt});
  for (const ProductCategory& category : categories) {
    // A stored code passes through the icon table, whereas the fallback derives an icon from the
    // name; icon and colour fall back independently of each other.
    const int icon = category.iconCode ? AppIcons::byCodePoint(static_cast<int>(*category.iconCode))
                                       : ProductCategoryIcon::forName(category.name);
    const Argb colour = category.colorValue ? static_cast<Argb>(*category.colorValue)
                                            : ProductCategoryIcon::colorForName(category.name);
    entries.push_back({icon, category.name, ProductsByCategory{category.id}, colour});
  }
  return entries;
}

}  // namespace tarvex
