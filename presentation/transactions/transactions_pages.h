// SPDX-License-Identifier: MIT
#pragma once
// The transactions list as far as it has been scrolled: its first page
// followed live, then one page after another as the screen asks for more.
// A new or changed sale brings a new first page only; the rows read further
// on stay, taken after the new first page's last row, so none is shown twice
// or lost when a new sale pushes the first page down.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/async/spawn.h"
#include "core/providers/async_value.h"
#include "core/providers/notifier.h"
#include "core/providers/provider.h"
#include "core/streams/subscription.h"
#include "data/models/transaction_filter.h"
#include "data/models/transactions_list_page.h"

namespace tarvex {

class SalesRepository;

inline constexpr std::int64_t kTransactionsPageSize = 50;

struct TransactionsPagesState {
  /// Loading until the first page arrives; the error of a failed read.
  AsyncValue<std::vector<TransactionItem>> rows{};
  /// Further sales follow the rows.
  bool hasMore = false;
  bool loadingMore = false;
};

class TransactionsPages : public Notifier<TransactionsPagesState> {
 public:
  TransactionsPages(std::shared_ptr<SalesRepository> sales, TransactionFilter filter,
                    std::int64_t pageSize = kTransactionsPageSize);

  /// Reads the page after the last row (one worker job); nothing while one
  /// is being read or when the list has ended.
  void loadMore();
  /// Reads every row still to come, a page read meanwhile first: another
  /// order than the list's, or an export, needs them all.
  void loadAll();

 private:
  void takeFirstPage(const TransactionsListPage& page);
  void read(std::int64_t size);
  Task<void> readAfter(TransactionsPageKey after, std::int64_t size);
  void publish(bool loadingMore);
  void fail(std::exception_ptr error);

  std::shared_ptr<SalesRepository> sales_;
  TransactionFilter filter_;
  std::int64_t pageSize_;
  std::vector<TransactionItem> items_;
  std::vector<TransactionsPageKey> keys_;
  std::optional<TransactionsPageKey> next_;
  bool loadingMore_ = false;
  bool wantAll_ = false;
  Subscription firstPage_;
  AsyncScope reads_;
};

/// The pages of the list under the screen's filter, read afresh whenever the filter changes.
extern const NotifierProvider<TransactionsPages> transactionsPagesProvider;

}  // namespace tarvex
