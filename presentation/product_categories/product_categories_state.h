// SPDX-License-Identifier: MIT
#pragma once
// The categories screen's logic: the summary of how the products spread over
// the categories, the icon and colour a category shows, and its save.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/providers/provider.h"
#include "data/tables/product_categories.h"
#include "data/tables/products.h"
#include "presentation/theme/argb_colour.h"

namespace tarvex {

class ProviderContainer;

/// Every product, for the summary; follows the repository of the mode.
extern const StreamProvider<std::vector<Product>> categoriesScreenProductsProvider;

/// The stored icon and colour, or those the name suggests.
int shownCategoryIcon(const ProductCategory& category);
Argb shownCategoryColour(const ProductCategory& category);

struct CategoryUsage {
  std::string name;  ///< a category's, or "Sin categoría"
  int count = 0;
  double stock = 0;
  /// "5 (stock 1,234.50)".
  std::string text() const;
  bool operator==(const CategoryUsage&) const = default;
};

struct CategoriesSummary {
  int categoryCount = 0;
  int productCount = 0;
  /// The three groups with most products, most first (ties in first-seen order).
  std::vector<CategoryUsage> top;
  bool operator==(const CategoriesSummary&) const = default;
};

/// Products without a category, or with one that no longer exists, count
/// under "Sin categoría"; groups are keyed by name.
CategoriesSummary categoriesSummary(const std::vector<ProductCategory>& categories,
                                    const std::vector<Product>& products);

/// What the category dialog saves.
struct ProductCategoryDraft {
  std::string name;  ///< trimmed before it is stored
  int iconCode = 0;
  Argb colorValue = 0;
};

/// The name is required ("Name is required" when blank) and takes at most
/// the label column's length (its maxLength text when longer).
std::optional<std::string> categoryNameError(const std::string& name);

/// Creates a category (no `existing`) or updates one; the write's hand-over
/// (or, on a client, the server) records it in the audit log once. The
/// database's refusals (a name taken) arrive as errors.
Task<void> saveProductCategory(ProviderContainer& container, std::optional<ProductCategory> existing,
                               ProductCategoryDraft draft);
Task<void> deleteProductCategory(ProviderContainer& container, std::string id);

}  // namespace tarvex
