// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <variant>

#include "data/tables/products.h"

namespace tarvex {

/// Every product.
struct AllProductCategories {
  bool operator==(const AllProductCategories&) const = default;
};
/// The products without a category.
struct UncategorizedProducts {
  bool operator==(const UncategorizedProducts&) const = default;
};
/// The products of one category.
struct ProductsByCategory {
  std::string categoryId;
  bool operator==(const ProductsByCategory&) const = default;
};

/// Which products a category navigator shows.
using ProductCategorySelection = std::variant<AllProductCategories, UncategorizedProducts, ProductsByCategory>;

/// Whether the selection shows the product.
bool selects(const ProductCategorySelection& selection, const Product& product);
/// The same for a product of that category (none: uncategorized).
bool selects(const ProductCategorySelection& selection, const std::optional<std::string>& categoryId);

}  // namespace tarvex

template <>
struct std::hash<tarvex::AllProductCategories> {
  std::size_t operator()(const tarvex::AllProductCategories&) const noexcept { return 0; }
};
template <>
struct std::hash<tarvex::UncategorizedProducts> {
  std::size_t operator()(const tarvex::UncategorizedProducts&) const noexcept { return 1; }
};
template <>
struct std::hash<tarvex::ProductsByCategory> {
  std::size_t operator()(const tarvex::ProductsByCategory& s) const noexcept {
    return std::hash<std::string>()(s.categoryId);
  }
};
