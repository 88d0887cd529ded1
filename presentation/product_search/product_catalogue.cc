// SPDX-License-Identifier: MIT
#include "presentation/product_search/product_catalogue.h"

#include <algorithm>
#include <set>
#include <utility>

#include "core/utils/text_normalizer.h"

namespace tarvex {
namespace {

// Builds the list that product search scans and keeps it in step with the repository's changes.
// Each product becomes a shared immutable entry with normalized texts, and the catalogue packs
// those texts into flat arrays indexed by the product's position. A change that touches neither
// position nor packed data swaps one entry inside the current catalogue. Other changes produce a
// new catalogue that reuses the untouched entries, so holders of the old one keep their rows.
bool newerFirst(const ProductCatalogue::Entry& a, const ProductCatalogue::Entry& b) {
  return a->product.createdAt > b->product.createdAt;
}

// What decides a product's place and whether a filter keeps it.
bool samePlaceAndFilterTexts(const ProductCatalogueEntry& a, const ProductCatalogueEntry& b) {
  // These fields must cover the sort key and whatever searchTextsOf copies, because an in-place
  // replacement does not rebuild the packed texts. A field added there has to be compared here
  // too.
  return a.product.createdAt == b.product.createdAt && a.product.active == b.product.active &&
         a.product.categoryId == b.product.categoryId && a.normalizedName == b.normalizedName &&
         a.normalizedCode == b.normalizedCode;
}

ProductSearchTexts searchTextsOf(const std::vector<ProductCatalogue::Entry>& entries) {
  ProductSearchTexts texts;
  const std::size_t count = entries.size();
  texts.nameStarts.reserve(count + 1);
  texts.codeStarts.reserve(count + 1);
  texts.nameMasks.reserve(count);
  texts.codeMasks.reserve(count);
  texts.active.reserve(count);
  texts.category.reserve(count);
  for (const ProductCatalogue::Entry& entry : entries) {
    // The separator comes before each text, so the start recorded next is that of the text itself.
    // Names "ab" and "c" give "\nab\nc" with starts 1 and 4.
    texts.names += '\n';
    texts.nameStarts.push_back(static_cast<std::uint32_t>(texts.names.size()));
    texts.names += entry->normalizedName;
    texts.codes += '\n';
    texts.codeStarts.push_back(static_cast<std::uint32_t>(texts.codes.size()));
    texts.codes += entry->normalizedCode;
    texts.nameMasks.push_back(searchTextMask(entry->normalizedName));
    texts.codeMasks.push_back(searchTextMask(entry->normalizedCode));
    texts.active.push_back(entry->product.active ? 1 : 0);
    std::uint32_t category = 0;
    if (entry->product.categoryId) {
      // Numbers begin at 1 in order of first appearance, leaving 0 for no category; an id already
      // seen keeps its number. Ids x, y, x give 1, 2, 1.
      category = texts.categoryNumbers
                     .try_emplace(*entry->product.categoryId,
                                  static_cast<std::uint32_t>(texts.categoryNumbers.size() + 1))
                     .first->second;
    }
    texts.category.push_back(category);
  }
  // The closing value acts as the start of a text after the last, so text i always ends at start[i
  // + 1] - 1. For "\nab\nc" it is 5 + 1 = 6, which gives "c" the range from 4 up to 5.
  texts.nameStarts.push_back(static_cast<std::uint32_t>(texts.names.size() + 1));
  texts.codeStarts.push_back(static_cast<std::uint32_t>(texts.codes.size() + 1));
  return texts;
}

}  // namespace

namespace {

// Bits 0-25 the letters, 26-35 the digits, 36 the space, 37-63 the other bytes.
int searchMaskBit(unsigned char byte) {
  if (byte >= 'a' && byte <= 'z') return byte - 'a';
  if (byte >= '0' && byte <= '9') return 26 + (byte - '0');
  if (byte == ' ') return 36;
  // The remainder keeps the bit within 37 to 63, so several bytes share one. '-' is 45, 45 % 27 =
  // 18, hence bit 55.
  return 37 + byte % 27;
}

}  // namespace

std::uint64_t searchTextMask(std::string_view text) {
  std::uint64_t mask = 0;
  for (const char byte : text) mask |= std::uint64_t{1} << searchMaskBit(static_cast<unsigned char>(byte));
  return mask;
}

bool searchMaskBitIsExact(char byte) { return searchMaskBit(static_cast<unsigned char>(byte)) <= 36; }

ProductCatalogue::ProductCatalogue(std::vector<Entry> entries) : entries_(std::move(entries)) {
  indexById_.reserve(entries_.size());
  // emplace keeps the first position if an id appears twice.
  for (std::size_t i = 0; i < entries_.size(); ++i) indexById_.emplace(entries_[i]->product.id, i);
  texts_ = searchTextsOf(entries_);
}

std::optional<std::size_t> ProductCatalogue::indexOf(const std::string& productId) const {
  const auto it = indexById_.find(productId);
  if (it == indexById_.end()) return std::nullopt;
  return it->second;
}

// The id index and the packed texts stay valid without a rebuild, since the id, the position and
// the compared fields are unchanged. On false the catalogue is untouched.
bool ProductCatalogue::replaceInPlace(Entry entry) {
  const std::optional<std::size_t> index = indexOf(entry->product.id);
  if (!index || !samePlaceAndFilterTexts(*entries_[*index], *entry)) return false;
  entries_[*index] = std::move(entry);
  return true;
}

ProductCatalogue::Entry makeProductCatalogueEntry(const ProductWithRecipe& product) {
  ProductViewModel model = ProductViewModel::fromProductWithRecipe(product);
  std::string name = TextNormalizer::normalize(model.name);
  std::string code = TextNormalizer::normalize(model.code);
  return std::make_shared<const ProductCatalogueEntry>(
      ProductCatalogueEntry{std::move(model), std::move(name), std::move(code)});
}

std::shared_ptr<const ProductCatalogue> buildProductCatalogue(const std::vector<ProductWithRecipe>& products) {
  std::vector<ProductCatalogue::Entry> entries;
  entries.reserve(products.size());
  for (const ProductWithRecipe& product : products) entries.push_back(makeProductCatalogueEntry(product));
  return std::make_shared<const ProductCatalogue>(std::move(entries));
}

bool ProductCatalogueFollower::apply(const ProductChanges& changes) {
  if (changes.whole) {
    std::vector<ProductCatalogue::Entry> entries;
    entries.reserve(changes.products.size());
    for (const ProductWithRecipe& product : changes.products) entries.push_back(makeProductCatalogueEntry(product));
    // A new object is made instead of refilling the old one, so lists that hold the previous
    // catalogue are not altered under them.
    catalogue_ = std::make_shared<ProductCatalogue>(std::move(entries));
    return true;
  }
  // In place where the product keeps its place; the others are placed anew.
  std::vector<ProductCatalogue::Entry> placed;
  bool changed = false;
  for (const ProductWithRecipe& product : changes.products) {
    ProductCatalogue::Entry entry = makeProductCatalogueEntry(product);
    // The pointer is passed as a copy, so the entry is still available to be placed when the
    // replacement is refused.
    if (catalogue_->replaceInPlace(entry)) {
      changed = true;
    } else {
      placed.push_back(std::move(entry));
    }
  }
  std::set<std::string> leaving(changes.removedIds.begin(), changes.removedIds.end());
  bool anyLeaving = false;
  for (const std::string& id : leaving) anyLeaving = anyLeaving || catalogue_->indexOf(id).has_value();
  // Removed ids that were not listed do not force a rebuild; the result then only tells whether an
  // entry was replaced in place.
  if (placed.empty() && !anyLeaving) return changed;

  // A product about to be placed anew must lose its old entry as well, or it would be listed
  // twice. For an added product this has no effect.
  for (const ProductCatalogue::Entry& entry : placed) leaving.insert(entry->product.id);
  std::vector<ProductCatalogue::Entry> kept;
  kept.reserve(catalogue_->size() + placed.size());
  for (const ProductCatalogue::Entry& entry : catalogue_->entries()) {
    if (!leaving.contains(entry->product.id)) kept.push_back(entry);
  }
  // A product placed among others of its creation time goes after them, as
  // the newest row does in the repository's list.
  std::stable_sort(placed.begin(), placed.end(), newerFirst);
  std::vector<ProductCatalogue::Entry> entries;
  entries.reserve(kept.size() + placed.size());
  // Both inputs must already be newest first. On equal times merge takes from kept first: kept 9,
  // 5 with placed 7, 5 gives 9, 7, 5 (kept), 5 (placed).
  std::merge(kept.begin(), kept.end(), placed.begin(), placed.end(), std::back_inserter(entries), newerFirst);
  catalogue_ = std::make_shared<ProductCatalogue>(std::move(entries));
  return true;
}

}  // namespace tarvex
