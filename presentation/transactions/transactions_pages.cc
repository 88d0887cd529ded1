// SPDX-License-Identifier: MIT
#include "presentation/transactions/transactions_pages.h"

#include <utility>

#include "presentation/transactions/transactions.h"
#include "repositories/sales/sales_repository.h"
#include "repositories/sales/sales_repository_provider.h"

namespace tarvex {

// Joins a watched first page and separately read later pages into one list, and publishes it with
// whether more follows. takeFirstPage and readAfter both write items_, keys_ and next_, and items_
// and keys_ run in parallel, index by index. loadMore and loadAll go through read, which sets
// loadingMore_ before it spawns, so one read runs at a time. A first page can arrive while a read
// is suspended, so readAfter compares keys before it appends.
TransactionsPages::TransactionsPages(std::shared_ptr<SalesRepository> sales, TransactionFilter filter,
                                     std::int64_t pageSize)
    : Notifier(TransactionsPagesState{}), sales_(std::move(sales)), filter_(std::move(filter)), pageSize_(pageSize) {
  firstPage_ = sales_->watchTransactionsFirstPage(filter_, pageSize_)
                   .listen([this](const TransactionsListPage& page) { takeFirstPage(page); },
                           [this](std::exception_ptr error) { fail(error); });
}

void TransactionsPages::takeFirstPage(const TransactionsListPage& page) {
  std::vector<TransactionItem> items = page.items;
  std::vector<TransactionsPageKey> keys = page.keys;
  std::optional<TransactionsPageKey> next = page.next;
  if (page.next) {
    // The rows read further on that lie after the new first page.
    const TransactionsPageKey last = page.keys.back();
    // With the list A, B, C, D and a page size of two, a new sale N gives the page N, A; its last
    // key A lists before B, C and D, so those are kept and the list becomes N, A, B, C, D.
    for (std::size_t i = 0; i < keys_.size(); ++i) {
      if (!last.listsBefore(keys_[i])) continue;
      items.push_back(items_[i]);
      keys.push_back(keys_[i]);
    }
    // Once older rows are kept, the list still ends where it did, so the old next_ stays the place
    // to read on from.
    if (keys.size() > page.keys.size()) next = next_;
  }
  items_ = std::move(items);
  keys_ = std::move(keys);
  next_ = next;
  publish(loadingMore_);
}

namespace {
constexpr std::int64_t kAllRows = std::int64_t{1} << 40;
}  // namespace

void TransactionsPages::loadMore() {
  if (loadingMore_ || !next_ || !state().rows.hasValue()) return;
  read(pageSize_);
}

void TransactionsPages::loadAll() {
  if (!next_ || !state().rows.hasValue()) return;
  wantAll_ = true;
  if (!loadingMore_) read(kAllRows);
}

void TransactionsPages::read(std::int64_t size) {
  loadingMore_ = true;
  publish(true);
  reads_.spawn(readAfter(*next_, size));
}

Task<void> TransactionsPages::readAfter(TransactionsPageKey after, std::int64_t size) {
  TransactionsListPage page;
  try {
    page = co_await sales_->getTransactionsPage(filter_, after, size);
  } catch (const OperationCancelled&) {
    throw;
  } catch (...) {
    loadingMore_ = false;
    fail(std::current_exception());
    co_return;
  }
  loadingMore_ = false;
  // A new first page that reaches past `after` already holds these rows' start.
  if (keys_.empty() || !(keys_.back() == after)) {
    // The rows just read are dropped, because they follow a key that no longer ends the list; a
    // pending loadAll reads again from the new next_.
    if (wantAll_ && next_) co_return read(kAllRows);
    co_return publish(false);
  }
  items_.insert(items_.end(), page.items.begin(), page.items.end());
  keys_.insert(keys_.end(), page.keys.begin(), page.keys.end());
  next_ = page.next;
  if (wantAll_ && next_) co_return read(kAllRows);
  publish(false);
}

void TransactionsPages::publish(bool loadingMore) {
  setState({.rows = AsyncValue<std::vector<TransactionItem>>::data(items_),
            .hasMore = next_.has_value(),
            .loadingMore = loadingMore});
}

void TransactionsPages::fail(std::exception_ptr error) {
  setState({.rows = AsyncValue<std::vector<TransactionItem>>::error(error), .hasMore = false, .loadingMore = false});
}

const NotifierProvider<TransactionsPages> transactionsPagesProvider(
    [](Ref& ref) {
      const TransactionsFilterState filter = ref.watch(transactionsFilterProvider);
      return std::make_shared<TransactionsPages>(ref.watch(salesRepositoryProvider), filter.query());
    },
    {.autoDispose = true, .name = "transactionsPagesProvider"});

}  // namespace tarvex
