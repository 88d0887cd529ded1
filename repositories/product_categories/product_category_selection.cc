// SPDX-License-Identifier: MIT
#include "repositories/product_categories/product_category_selection.h"

namespace tarvex {

// Decides whether a category navigator's selection shows a product. The product overload passes
// its categoryId on to the other one, which tests the variant's alternatives in turn.
bool selects(const ProductCategorySelection& selection, const Product& product) {
  return selects(selection, product.categoryId);
}

bool selects(const ProductCategorySelection& selection, const std::optional<std::string>& categoryId) {
  if (std::holds_alternative<AllProductCategories>(selection)) return true;
  if (std::holds_alternative<UncategorizedProducts>(selection)) return !categoryId.has_value();
  // Only ProductsByCategory is left here, so std::get cannot throw; an absent categoryId equals no
  // string, not even an empty one.
  return categoryId == std::get<ProductsByCategory>(selection).categoryId;
}

}  // namespace tarvex
