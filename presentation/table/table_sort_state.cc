// SPDX-License-Identifier: MIT
#include "presentation/table/table_sort_state.h"

#include <algorithm>
#include <numeric>

namespace tarvex {

// Sorts a list's indices by one column and repeats the sort only when its inputs change. The
// items' hashes go through add() in list order, and value() gives the fingerprint that order()
// checks against the one it cached. headerClicked() only alters the choice and leaves the cache
// alone; the next order() call notices the mismatch.
void TableFingerprint::add(std::size_t hash) noexcept {
  combined_ ^= hash + 0x9e3779b97f4a7c15ULL + (combined_ << 6) + (combined_ >> 2);
  ++count_;
}

std::size_t TableFingerprint::value() const noexcept {
  std::size_t result = count_;
  result ^= combined_ + 0x9e3779b97f4a7c15ULL + (result << 6) + (result >> 2);
  return result;
}

bool TableSortState::headerClicked(std::size_t column, bool sortable) noexcept {
  if (!sortable) return false;
  if (column == column_) {
    ascending_ = !ascending_;
  } else {
    column_ = column;
    ascending_ = true;
  }
  return true;
}

const std::vector<std::size_t>& TableSortState::order(std::size_t fingerprint, std::size_t count,
                                                      const std::function<int(std::size_t, std::size_t)>& compare) {
  // The comparison function is no part of the key, so its results must depend only on the column
  // and the fingerprinted items.
  if (cache_ && cache_->column == column_ && cache_->ascending == ascending_ && cache_->fingerprint == fingerprint &&
      cache_->order.size() == count)
    return cache_->order;
  std::vector<std::size_t> order(count);
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Descending swaps the arguments; negating the ascending test would put equal items before each
  // other, which std::sort forbids.
  if (ascending_)
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return compare(a, b) < 0; });
  else
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return compare(b, a) < 0; });
  ++sortsMade_;
  // The returned reference points into the cache, so the next sort changes what it shows.
  cache_ = Cached{column_, ascending_, fingerprint, std::move(order)};
  return cache_->order;
}

}  // namespace tarvex
