// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace tarvex {

/// Folds hash values in order into one fingerprint of a list.
class TableFingerprint {
 public:
  void add(std::size_t hash) noexcept;
  /// The list's fingerprint: its length combined with the ordered hashes.
  std::size_t value() const noexcept;

 private:
  std::size_t combined_ = 0;
  std::size_t count_ = 0;
};

/// @brief The table's sort choice and its cached order.
///
/// The rows are always sorted by one column. The order is kept for the column,
/// the direction and the items' fingerprint it was made for and made again
/// only when one of them changes.
class TableSortState {
 public:
  TableSortState(std::size_t column, bool ascending) : column_(column), ascending_(ascending) {}

  std::size_t column() const noexcept { return column_; }
  bool ascending() const noexcept { return ascending_; }

  /// A click on the header of `column`: nothing unless it is sortable; the
  /// sort column flips its direction, another one becomes the ascending sort
  /// column. True when the choice changed.
  bool headerClicked(std::size_t column, bool sortable) noexcept;

  /// The items' indices in the order shown. `compare(a, b)` orders two items'
  /// values of the sort column ascending (negative, zero, positive).
  const std::vector<std::size_t>& order(std::size_t fingerprint, std::size_t count,
                                        const std::function<int(std::size_t, std::size_t)>& compare);
  /// How often an order was actually made (not taken from the cache).
  std::size_t sortsMade() const noexcept { return sortsMade_; }

 private:
  struct Cached {
    std::size_t column;
    bool ascending;
    std::size_t fingerprint;
    std::vector<std::size_t> order;
  };

  std::size_t column_;
  bool ascending_;
  std::optional<Cached> cache_;
  std::size_t sortsMade_ = 0;
};

}  // namespace tarvex
