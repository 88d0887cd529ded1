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

// Enough for a word typed and deleted again letter by letter.
constexpr std::size_t kRememberedResults = 12;

const std::shared_ptr<const ProductCatalogue>& emptyCatalogue() {
  static const auto empty = std::make_shared<const ProductCatalogue>();
  return empty;
}

std::string filterKey(const ProductSearchFilter& filter) {
  std::string key;
  key += filter.showInactive ? '1' : '0';
  key += static_cast<char>('0' + filter.category.index());
  if (const auto* chosen = std::get_if<ProductsByCategory>(&filter.category)) key += chosen->categoryId;
  return key;
}

// The needle against one product's name and code, its masks first: most
// products lack one of its bytes, and a one-byte needle of a letter, digit
// or space is answered by the masks alone.
class NeedleTest {
 public:
  NeedleTest(const ProductSearchTexts& texts, std::string_view needle)
      : texts_(texts),
        needle_(needle),
        mask_(searchTextMask(needle)),
        maskAnswers_(needle.size() == 1 && searchMaskBitIsExact(needle[0])) {}

  bool holds(std::size_t product) const {
    return holdsIn(texts_.names, texts_.nameStarts, texts_.nameMasks[product], product) ||
           holdsIn(texts_.codes, texts_.codeStarts, texts_.codeMasks[product], product);
  }

 private:
  bool holdsIn(const std::string& all, const std::vector<std::uint32_t>& starts, std::uint64_t mask,
               std::size_t product) const {
    if ((mask & mask_) != mask_) return false;
    if (maskAnswers_) return true;
    // A product's text runs from its start to the '\n' before the next one.
    const std::size_t from = starts[product];
    const std::string_view text(all.data() + from, starts[product + 1] - 1 - from);
    return text.find(needle_) != std::string_view::npos;
  }

  const ProductSearchTexts& texts_;
  std::string_view needle_;
  std::uint64_t mask_;
  bool maskAnswers_;
};

}  // namespace

ProductMatches::ProductMatches() : catalogue_(emptyCatalogue()), rows_(std::make_shared<const Rows>()) {}

ProductMatches::ProductMatches(std::shared_ptr<const ProductCatalogue> catalogue, std::shared_ptr<const Rows> rows)
    : catalogue_(std::move(catalogue)), rows_(std::move(rows)) {}

std::vector<ProductViewModel> ProductMatches::toVector() const { return {begin(), end()}; }

ProductMatches productsMatching(std::shared_ptr<const ProductCatalogue> catalogue, const ProductSearchFilter& filter) {
  const std::string needle = TextNormalizer::normalize(filter.query);
  const std::string key = filterKey(filter);
  auto& remembered = catalogue->remembered;
  for (auto it = remembered.begin(); it != remembered.end(); ++it) {
    if (it->needle != needle || it->filter != key) continue;
    std::rotate(remembered.begin(), it, it + 1);
    return ProductMatches(catalogue, remembered.front().rows);
  }

  // A remembered result of the same filter whose query lies inside this one
  // holds every product this one keeps: only its rows are looked at again.
  const ProductCatalogue::Remembered* wider = nullptr;
  for (const ProductCatalogue::Remembered& earlier : remembered) {
    if (earlier.filter != key || needle.find(earlier.needle) == std::string::npos) continue;
    if (wider == nullptr || earlier.rows->size() < wider->rows->size()) wider = &earlier;
  }

  const ProductSearchTexts& texts = catalogue->texts();
  const NeedleTest test(texts, needle);
  const bool byText = !needle.empty();
  auto rows = std::make_shared<ProductMatches::Rows>();
  if (wider != nullptr) {
    for (const std::uint32_t row : *wider->rows)
      if (test.holds(row)) rows->push_back(row);
  } else {
    // The category as the number the texts give it; none listed keeps nothing.
    std::optional<std::uint32_t> category;
    if (std::holds_alternative<UncategorizedProducts>(filter.category)) category = 0;
    if (const auto* chosen = std::get_if<ProductsByCategory>(&filter.category)) {
      const auto number = texts.categoryNumbers.find(chosen->categoryId);
      category = number == texts.categoryNumbers.end() ? std::uint32_t{0xffffffff} : number->second;
    }
    const std::size_t count = catalogue->size();
    for (std::size_t i = 0; i < count; ++i) {
      if (!filter.showInactive && texts.active[i] == 0) continue;
      if (category && texts.category[i] != *category) continue;
      if (byText && !test.holds(i)) continue;
      rows->push_back(static_cast<std::uint32_t>(i));
    }
  }
  rows->shrink_to_fit();
  remembered.insert(remembered.begin(), ProductCatalogue::Remembered{needle, key, rows});
  if (remembered.size() > kRememberedResults) remembered.pop_back();
  return ProductMatches(std::move(catalogue), std::move(rows));
}

}  // namespace tarvex
