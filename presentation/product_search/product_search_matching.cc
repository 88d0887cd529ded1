// SPDX-License-Identifier: MIT
#include "presentation/product_search/product_search_matching.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <variant>

#include "core/utils/text_normalizer.h"

namespace tarvex {
namespace {

constexpr std::size_t kRememberedResults = 4;

const std::shared_ptr<const ProductCatalogue>& emptyCatalogue() {
  static const auto empty = std::make_shared<const ProductCatalogue>();
  return empty;
}

std::string filterKey(const std::string& needle, const ProductSearchFilter& filter) {
  std::string key = needle;
  key += '\n';
  key += filter.showInactive ? '1' : '0';
  key += static_cast<char>('0' + filter.category.index());
  if (const auto* chosen = std::get_if<ProductsByCategory>(&filter.category)) key += chosen->categoryId;
  return key;
}

// Marks each product whose text (between two starts, after its '\n') holds
// the needle, which holds no '\n' and so never spans two products.
void markHolders(const std::string& texts, const std::vector<std::uint32_t>& starts, std::string_view needle,
                 std::vector<std::uint8_t>& held) {
  const std::string_view all(texts);
  const std::size_t count = held.size();
  std::size_t product = 0;
  std::size_t at = 0;
  while ((at = all.find(needle, at)) != std::string_view::npos) {
    while (starts[product + 1] <= at) ++product;
    held[product] = 1;
    if (++product >= count) break;
    at = starts[product];
  }
}

}  // namespace

ProductMatches::ProductMatches() : catalogue_(emptyCatalogue()), rows_(std::make_shared<const Rows>()) {}

ProductMatches::ProductMatches(std::shared_ptr<const ProductCatalogue> catalogue, std::shared_ptr<const Rows> rows)
    : catalogue_(std::move(catalogue)), rows_(std::move(rows)) {}

std::vector<ProductViewModel> ProductMatches::toVector() const { return {begin(), end()}; }

ProductMatches productsMatching(std::shared_ptr<const ProductCatalogue> catalogue, const ProductSearchFilter& filter) {
  const std::string needle = TextNormalizer::normalize(filter.query);
  const std::string key = filterKey(needle, filter);
  auto& remembered = catalogue->remembered;
  for (auto it = remembered.begin(); it != remembered.end(); ++it) {
    if (it->key != key) continue;
    std::rotate(remembered.begin(), it, it + 1);
    return ProductMatches(catalogue, remembered.front().rows);
  }

  const ProductSearchTexts& texts = catalogue->texts();
  const std::size_t count = catalogue->size();
  std::vector<std::uint8_t> held;
  const bool byText = !needle.empty();
  if (byText) {
    held.assign(count, 0);
    if (needle.find('\n') == std::string::npos) {
      markHolders(texts.names, texts.nameStarts, needle, held);
      markHolders(texts.codes, texts.codeStarts, needle, held);
    } else {
      for (std::size_t i = 0; i < count; ++i) {
        const ProductCatalogueEntry& entry = (*catalogue)[i];
        held[i] = entry.normalizedName.find(needle) != std::string::npos ||
                  entry.normalizedCode.find(needle) != std::string::npos;
      }
    }
  }
  // The category as the number the texts give it; none listed keeps nothing.
  std::optional<std::uint32_t> category;
  if (std::holds_alternative<UncategorizedProducts>(filter.category)) category = 0;
  if (const auto* chosen = std::get_if<ProductsByCategory>(&filter.category)) {
    const auto number = texts.categoryNumbers.find(chosen->categoryId);
    category = number == texts.categoryNumbers.end() ? std::uint32_t{0xffffffff} : number->second;
  }
  auto rows = std::make_shared<ProductMatches::Rows>();
  for (std::size_t i = 0; i < count; ++i) {
    if (!filter.showInactive && texts.active[i] == 0) continue;
    if (category && texts.category[i] != *category) continue;
    if (byText && held[i] == 0) continue;
    rows->push_back(static_cast<std::uint32_t>(i));
  }
  rows->shrink_to_fit();
  remembered.insert(remembered.begin(), ProductCatalogue::Remembered{key, rows});
  if (remembered.size() > kRememberedResults) remembered.pop_back();
  return ProductMatches(std::move(catalogue), std::move(rows));
}

}  // namespace tarvex
