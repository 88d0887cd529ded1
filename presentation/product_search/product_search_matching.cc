// SPDX-License-Identifier: MIT
#include "presentation/product_search/product_search_matching.h"

#include <utility>

#include "core/utils/text_normalizer.h"

namespace tarvex {

std::shared_ptr<const ProductCatalogue> buildProductCatalogue(const std::vector<ProductWithRecipe>& products) {
  auto catalogue = std::make_shared<ProductCatalogue>();
  catalogue->reserve(products.size());
  for (const ProductWithRecipe& entry : products) {
    ProductViewModel product = ProductViewModel::fromProductWithRecipe(entry);
    std::string name = TextNormalizer::normalize(product.name);
    std::string code = TextNormalizer::normalize(product.code);
    catalogue->push_back(ProductCatalogueEntry{std::move(product), std::move(name), std::move(code)});
  }
  return catalogue;
}

std::vector<ProductViewModel> productsMatching(const ProductCatalogue& catalogue, const ProductSearchFilter& filter) {
  const std::string needle = TextNormalizer::normalize(filter.query);
  std::vector<ProductViewModel> found;
  for (const ProductCatalogueEntry& entry : catalogue) {
    if (!filter.showInactive && !entry.product.active) continue;
    if (!selects(filter.category, entry.product.categoryId)) continue;
    if (!needle.empty() && entry.normalizedName.find(needle) == std::string::npos &&
        entry.normalizedCode.find(needle) == std::string::npos)
      continue;
    found.push_back(entry.product);
  }
  return found;
}

}  // namespace tarvex
