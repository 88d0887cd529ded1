// SPDX-License-Identifier: MIT
#include "network/client/snapshot_feed.h"

#include <stdexcept>
#include <utility>

namespace tarvex {

// Hands pages from one thread to another through a queue guarded by a mutex and a condition
// variable. Each producer call changes the state under the lock and notifies after releasing it;
// take() sleeps until there is a page or an end.
void SnapshotFeed::push(std::string key, Json rows) {
  {
    std::lock_guard lock(mutex_);
    if (finished_ || failure_) return;
    pages_.push_back(Page{std::move(key), std::move(rows)});
  }
  changed_.notify_one();
}

void SnapshotFeed::finish() {
  {
    std::lock_guard lock(mutex_);
    if (failure_) return;
    finished_ = true;
  }
  changed_.notify_one();
}

void SnapshotFeed::fail(std::string reason) {
  {
    std::lock_guard lock(mutex_);
    // Pages still queued after finish() can yet be failed; only a drained feed ignores this.
    if (finished_ && pages_.empty()) return;  // already applied in full
    if (failure_) return;
    failure_ = std::move(reason);
    pages_.clear();
  }
  changed_.notify_one();
}

std::optional<SnapshotFeed::Page> SnapshotFeed::take() {
  std::unique_lock lock(mutex_);
  const bool news = changed_.wait_for(lock, kStallLimit, [&] { return failure_ || !pages_.empty() || finished_; });
  // Failure is checked before the queue, the finish after it, so queued pages are still delivered
  // once finished.
  if (failure_) throw std::runtime_error("Snapshot transfer broken: " + *failure_);
  if (!news) throw std::runtime_error("Snapshot transfer stalled");
  if (pages_.empty()) return std::nullopt;
  Page page = std::move(pages_.front());
  pages_.pop_front();
  return page;
}

}  // namespace tarvex
