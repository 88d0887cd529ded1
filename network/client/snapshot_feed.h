// SPDX-License-Identifier: MIT
#pragma once
// The pages of a snapshot on their way from the socket (main loop) to the
// one replica transaction that applies them as they come (database worker):
// the transaction waits for each page, and rolls back when the feed fails,
// so that a broken transfer leaves the replica as it was.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <string>

#include "core/values/value_type.h"

namespace tarvex {

class SnapshotFeed {
 public:
  struct Page {
    std::string key;  // the table's snapshot key
    Json rows;
  };

  /// How long the worker waits for one page before it gives the transfer up:
  /// a backstop only, the session's own time limit ends a transfer sooner.
  static constexpr std::chrono::seconds kStallLimit{60};

  /// Main loop: one more page.
  void push(std::string key, Json rows);
  /// Main loop: no more pages; the transaction may commit.
  void finish();
  /// Main loop: the transfer broke; the transaction rolls back. A feed that
  /// has finished or failed already stays as it is.
  void fail(std::string reason);

  /// Worker: the next page, waiting for it; none once the feed has finished.
  /// @throw std::runtime_error once the feed has failed or stalled.
  std::optional<Page> take();

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Page> pages_;
  bool finished_ = false;
  std::optional<std::string> failure_;
};

}  // namespace tarvex
