// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "data/models/transaction_item.h"

namespace tarvex {

/// Where a sale stands in the list's order: newest first, and of the same
/// second the last written first.
struct TransactionsPageKey {
  std::int64_t createdAt = 0;  ///< Unix seconds
  std::int64_t rowid = 0;
  bool operator==(const TransactionsPageKey&) const = default;
  /// True when `this` lists before `other`.
  bool listsBefore(const TransactionsPageKey& other) const {
    return createdAt != other.createdAt ? createdAt > other.createdAt : rowid > other.rowid;
  }
};

/// @brief Some of the listed sales in the list's order, each with its key;
/// `next` is the key to read on from, none when the list ends here.
struct TransactionsListPage {
  std::vector<TransactionItem> items{};
  std::vector<TransactionsPageKey> keys{};  ///< one per item
  std::optional<TransactionsPageKey> next{};
};

}  // namespace tarvex
