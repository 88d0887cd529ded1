// SPDX-License-Identifier: MIT
// The shape of a stream built over another source, as ARCHITECTURE.md shows
// it: one pipeline per listener, owned by the subscription it returns.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/async/spawn.h"
#include "core/async/timer.h"
#include "core/streams/combinators.h"
#include "core/streams/stream.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;

// Counts the pipeline objects alive, so a cycle that never frees shows.
struct Tracked {
  explicit Tracked(int& alive) : alive(alive) { ++alive; }
  ~Tracked() { --alive; }
  int& alive;
};

class ShelfService {
 public:
  explicit ShelfService(int& alive) : alive_(alive) {}

  void restock(int count) {
    items_.push_back(count);
    changes_.add("restocked");
  }
  bool watched() const { return changes_.hasListener(); }

  Stream<std::vector<int>> watchItems() {
    return Stream<std::vector<int>>::fromSubscribe(
        [this](StreamListener<std::vector<int>> out) {
          auto scope = std::make_shared<AsyncScope>();
          auto refresh = [this, out, scope, tracked = std::make_shared<Tracked>(alive_)] {
            scope->spawn(sendItems(this, out));
          };
          refresh();
          auto changes = std::make_shared<Subscription>(changes_.stream().listen([refresh](const std::string&) { refresh(); }));
          return Subscription([changes, scope] {
            changes->cancel();
            scope->requestStop();
          });
        },
        /*broadcast=*/true);
  }

 private:
  // A coroutine function, not a capturing lambda: the frame owns its parameters.
  static Task<void> sendItems(ShelfService* self, StreamListener<std::vector<int>> out) {
    co_await delay(0ms);  // stands in for the worker's round trip
    out.onData(self->items_);
  }

  int& alive_;
  std::vector<int> items_;
  StreamController<std::string> changes_ = StreamController<std::string>::broadcast();
};

TEST(WatchedStream, EachListenerGetsTheCurrentItemsThenEveryChangeAndCancellingFreesItsPipeline) {
  int alive = 0;
  ShelfService shelf(alive);
  shelf.restock(3);
  std::vector<std::vector<int>> seen;
  std::vector<std::size_t> counts;
  {
    SubscriptionBag subscriptions;
    subscriptions += shelf.watchItems().listen([&](const std::vector<int>& items) { seen.push_back(items); });
    subscriptions += distinct(map(shelf.watchItems(), [](const std::vector<int>& items) { return items.size(); }))
                         .listen([&](const std::size_t& n) { counts.push_back(n); });
    EXPECT_EQ(alive, 2);
    testing::runUntil([&] { return seen.size() == 1 && counts.size() == 1; }, 1s, "no first result");
    shelf.restock(5);
    testing::runUntil([&] { return seen.size() == 2 && counts.size() == 2; }, 1s, "no result after a change");
    shelf.restock(7);  // cancelled before its result arrives
  }
  EXPECT_FALSE(shelf.watched());
  testing::drainPending();  // the cancelled round trip's delay would be due now
  EXPECT_EQ(alive, 0);
  EXPECT_EQ(seen, (std::vector<std::vector<int>>{{3}, {3, 5}}));
  EXPECT_EQ(counts, (std::vector<std::size_t>{1, 2}));
}

}  // namespace
}  // namespace tarvex
