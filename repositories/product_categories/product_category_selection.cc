// SPDX-License-Identifier: MIT
#include "repositories/product_categories/product_category_selection.h"

namespace tarvex {

bool selects(const ProductCategorySelection& selection, const Product& product) {
  if (std::holds_alternative<AllProductCategories>(selection)) return true;
  if (std::holds_alternative<UncategorizedProducts>(selection)) return !product.categoryId.has_value();
  return product.categoryId == std::get<ProductsByCategory>(selection).categoryId;
}

}  // namespace tarvex
