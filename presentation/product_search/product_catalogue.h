// SPDX-License-Identifier: MIT
#pragma once
// The catalogue a product search filters: the repository's products in its
// order (newest first), each product's view model with its search texts, and
// the compact form of those texts a keystroke scans.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "data/daos/products_dao.h"
#include "repositories/inventory/inventory_item_view_model.h"

namespace tarvex {

/// One product with its name and code already normalized, so that a
/// keystroke only normalizes the query.
struct ProductCatalogueEntry {
  ProductViewModel product;
  std::string normalizedName;
  std::string normalizedCode;
};

/// The bytes a text holds, one bit each for the letters, the digits and the
/// space, the other bytes sharing the rest: a text whose mask lacks a bit of
/// a query's cannot hold the query.
std::uint64_t searchTextMask(std::string_view text);
/// Whether a mask's bit for `byte` is that byte's alone.
bool searchMaskBitIsExact(char byte);

/// What a keystroke scans, rebuilt only when the list's order or what a
/// filter looks at changes: every normalized name, and every code, each
/// after a '\n', in the catalogue's order; where each product's text starts
/// and the mask of each (searchTextMask); each product's active flag and
/// category (a number per category id, 0 for none).
struct ProductSearchTexts {
  std::string names;
  std::string codes;
  std::vector<std::uint32_t> nameStarts;  // one past the last: names.size()
  std::vector<std::uint32_t> codeStarts;
  std::vector<std::uint64_t> nameMasks;
  std::vector<std::uint64_t> codeMasks;
  std::vector<std::uint8_t> active;
  std::vector<std::uint32_t> category;
  std::unordered_map<std::string, std::uint32_t> categoryNumbers;
};

/// @brief The products of the repository, in its order. Main thread only.
///
/// A change that keeps the order and what a filter looks at (a stock write, a
/// price) replaces the product's entry in place: lists over the catalogue see
/// it at once, and their rows stay. Any other change makes a new catalogue
/// (ProductCatalogueFollower), so a list keeps the rows it was made with.
class ProductCatalogue {
 public:
  using Entry = std::shared_ptr<const ProductCatalogueEntry>;

  ProductCatalogue() = default;
  explicit ProductCatalogue(std::vector<Entry> entries);

  std::size_t size() const noexcept { return entries_.size(); }
  bool empty() const noexcept { return entries_.empty(); }
  const ProductCatalogueEntry& operator[](std::size_t index) const { return *entries_[index]; }
  const Entry& entryAt(std::size_t index) const { return entries_[index]; }
  const std::vector<Entry>& entries() const noexcept { return entries_; }
  std::optional<std::size_t> indexOf(const std::string& productId) const;
  const ProductSearchTexts& texts() const noexcept { return texts_; }

  /// Replaces the entry of the same product, at its place; false (nothing
  /// changed) when the product is not listed or the change moves it or
  /// changes what a filter looks at.
  bool replaceInPlace(Entry entry);

  /// Remembered search results of this catalogue (see productsMatching):
  /// the normalized query and the rest of the filter as text.
  struct Remembered {
    std::string needle;
    std::string filter;
    std::shared_ptr<const std::vector<std::uint32_t>> rows;
  };
  mutable std::vector<Remembered> remembered;

 private:
  std::vector<Entry> entries_;
  std::unordered_map<std::string, std::size_t> indexById_;
  ProductSearchTexts texts_;
};

/// The entry of one product: its view model (recipe included, no images) and search texts.
ProductCatalogue::Entry makeProductCatalogueEntry(const ProductWithRecipe& product);

/// Each product's entry, in the given order.
std::shared_ptr<const ProductCatalogue> buildProductCatalogue(const std::vector<ProductWithRecipe>& products);

/// @brief Follows the repository's product changes into the catalogue: the
/// whole list replaces it; changed products replace their entries in place
/// when they keep their place and filter texts, else (and for additions and
/// deletions) a new catalogue is made from the old entries, placing each
/// changed product by its creation time (newest first) as the repository
/// lists them.
class ProductCatalogueFollower {
 public:
  /// True when the catalogue changed.
  bool apply(const ProductChanges& changes);
  /// The catalogue now; empty before the first change.
  const std::shared_ptr<ProductCatalogue>& catalogue() const noexcept { return catalogue_; }

 private:
  std::shared_ptr<ProductCatalogue> catalogue_ = std::make_shared<ProductCatalogue>();
};

}  // namespace tarvex
