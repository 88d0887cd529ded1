// SPDX-License-Identifier: MIT
#pragma once
// The product list a search shows: the catalogue as the repository gives it
// (newest first), narrowed by the active flag, the category choice and the
// query, in that order. The order is kept; nothing is sorted or cut.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "presentation/product_search/product_catalogue.h"
#include "repositories/product_categories/product_category_selection.h"

namespace tarvex {

struct ProductSearchFilter {
  /// As typed: not trimmed (a single space finds the names holding one).
  std::string query;
  ProductCategorySelection category = AllProductCategories{};
  bool showInactive = false;
};

/// @brief The products a search keeps: rows of its catalogue, nothing copied.
/// A product changed in place in the catalogue shows changed here too.
class ProductMatches {
 public:
  using Rows = std::vector<std::uint32_t>;

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = ProductViewModel;
    using difference_type = std::ptrdiff_t;
    using pointer = const ProductViewModel*;
    using reference = const ProductViewModel&;

    const_iterator() = default;
    const_iterator(const ProductMatches* matches, std::size_t position) : matches_(matches), position_(position) {}
    reference operator*() const { return (*matches_)[position_]; }
    pointer operator->() const { return &(*matches_)[position_]; }
    const_iterator& operator++() {
      ++position_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++position_;
      return before;
    }
    bool operator==(const const_iterator& other) const { return position_ == other.position_; }

   private:
    const ProductMatches* matches_ = nullptr;
    std::size_t position_ = 0;
  };

  ProductMatches();
  ProductMatches(std::shared_ptr<const ProductCatalogue> catalogue, std::shared_ptr<const Rows> rows);

  std::size_t size() const noexcept { return rows_->size(); }
  bool empty() const noexcept { return rows_->empty(); }
  const ProductViewModel& operator[](std::size_t position) const { return (*catalogue_)[(*rows_)[position]].product; }
  /// The catalogue's entry shown at the position, to tell whether it changed.
  const ProductCatalogue::Entry& entryAt(std::size_t position) const { return catalogue_->entryAt((*rows_)[position]); }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }
  std::vector<ProductViewModel> toVector() const;

  /// The same rows of the same catalogue: only products changed in place
  /// can tell the two apart.
  bool sameRowsAs(const ProductMatches& other) const noexcept {
    return catalogue_ == other.catalogue_ && rows_ == other.rows_;
  }

 private:
  std::shared_ptr<const ProductCatalogue> catalogue_;
  std::shared_ptr<const Rows> rows_;
};

/// The products the filter keeps: inactive ones only with showInactive; the
/// category choice; then the query found, case and accents ignored, in the
/// name or else in the code (an empty query keeps all). The catalogue
/// remembers its last few results: the same filter again over it (after a
/// change in place) gives the same rows without a new pass.
ProductMatches productsMatching(std::shared_ptr<const ProductCatalogue> catalogue, const ProductSearchFilter& filter);

}  // namespace tarvex
