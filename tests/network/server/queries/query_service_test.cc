// SPDX-License-Identifier: MIT
// The live queries over a real database file: first results, the debounced
// re-runs after changes, differences against whole results, the 5-second
// cache, and subscriptions keyed by session and query id.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "network/server/queries/query_service.h"
#include "network/server/server_database_fixture.h"
#include "support/failure_of.h"
#include "support/manual_clock.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using testing::runUntilComplete;

// Drives the live queries with a database, a clock moved by hand and a send callback that parses
// each outgoing text into a frame. A case usually changes rows with SQL, tells the service with
// notifyChange, moves the clock past the debounce and collects the frames with take(). SQL alone
// does not reach the service, which is how the cases tell remembered rows from rows read afresh.
// Sessions are told apart by connection id, and their watches by query id.
struct Frame {
  std::string connectionId;
  Json message;
};

class QueryServiceTest : public testing::ServerDatabaseTest {
 protected:
  QueryServiceTest() {
    service = std::make_shared<QueryService>(
        db,
        [this](const std::string& connectionId, const std::string& text) {
          // The callback writes into the fixture through this, so the service must not send once
          // the fixture's members are gone.
          frames.push_back({connectionId, Json::parse(text)});
        },
        clock);
  }
  // Runs before the members are destroyed, while the callback can still reach frames.
  ~QueryServiceTest() override { service->dispose(); }

  // createdAt sets the place in lists that are sorted newest first, so give distinct values when
  // the order is checked.
  void addProduct(const std::string& id, const std::string& name, double price = 1, std::int64_t createdAt = 1000) {
    exec("INSERT INTO products (id, name, unitary_price_sell, created_at) VALUES (?, ?, ?, ?)",
         {id, name, price, createdAt});
  }

  // Returns once the request is handled, first answer included, so a case may read frames straight
  // after it without take(). An error of the first evaluation comes out of this call.
  void watch(const std::string& connectionId, const std::string& queryId, const std::string& queryType,
             Json params = Json::object()) {
    runUntilComplete(service->handleWatchRequest(connectionId, std::move(params), queryId, queryType));
  }

  /// Lets the re-evaluation that is under way finish (its queries are worker
  /// round trips, answered in order).
  void drain() {
    // An empty job is answered only after the jobs queued before it. One trip would not be enough
    // for a refresh that queues its next query after the previous one has answered, hence several.
    for (int i = 0; i < 4; ++i) onWorker([](DatabaseSession&) {});
  }

  /// The frames sent since the last call.
  std::vector<Frame> take() {
    drain();
    // Leaves frames empty, so the next call returns only what was sent later.
    return std::exchange(frames, {});
  }

  std::shared_ptr<testing::ManualClock> clock = std::make_shared<testing::ManualClock>();
  std::vector<Frame> frames;
  std::shared_ptr<QueryService> service;
};

Json ids(const Json& rows) {
  Json out = Json::array();
  for (const Json& row : rows) out.push_back(row["id"]);
  return out;
}

TEST_F(QueryServiceTest, AWatchGetsTheWholeResultAndALaterWatcherTheRowsLastSent) {
  addProduct("p1", "Cola", 1, 1000);
  addProduct("p2", "Agua", 1, 2000);
  watch("a", "q1", "products.all");
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].connectionId, "a");
  EXPECT_EQ(frames[0].message["type"], "queryUpdate");
  // A reference into frames: it must not be used after the clear() below.
  const Json& payload = frames[0].message["payload"];
  EXPECT_EQ(payload["queryId"], "q1");
  EXPECT_EQ(ids(payload["rows"]), (Json{"p2", "p1"}));  // newest first
  EXPECT_FALSE(payload["rows"][0].contains("images"));
  EXPECT_EQ(payload["updateSeq"], 0);

  // The second session shares the entry: it is answered without a new read.
  exec("DELETE FROM products WHERE id = 'p1'");
  frames.clear();
  watch("b", "mine", "products.all");
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].connectionId, "b");
  EXPECT_EQ(frames[0].message["payload"]["queryId"], "mine");
  // p1 is already gone from the table but still listed, which proves that the rows come from the
  // shared entry and not from a new read.
  EXPECT_EQ(ids(frames[0].message["payload"]["rows"]), (Json{"p2", "p1"}));
}

TEST_F(QueryServiceTest, AWatcherBetweenAChangeAndItsReRunGetsTheRowsReadAfresh) {
  addProduct("p1", "Cola", 1, 1000);
  addProduct("p2", "Agua", 1, 2000);
  watch("a", "q1", "products.all");
  exec("DELETE FROM products WHERE id = 'p1'");
  // The clock stands still after this, so the change is known to the service while its re-run is
  // still waiting.
  service->notifyChange(EntityType::product);
  frames.clear();

  // A one-shot read right after a write sees the write.
  watch("b", "once", "products.all");
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(ids(frames[0].message["payload"]["rows"]), (Json{"p2"}));

  // The re-run brings the first session up to date (half its rows changed:
  // the whole result) and gives the newcomer the whole result again.
  frames.clear();
  clock->advance(150ms);
  const std::vector<Frame> sent = take();
  // One frame for each session, although the newcomer has already seen these rows.
  ASSERT_EQ(sent.size(), 2u);
  for (const Frame& frame : sent) {
    SCOPED_TRACE(frame.connectionId);
    EXPECT_EQ(frame.message["type"], "queryUpdate");
    EXPECT_EQ(ids(frame.message["payload"]["rows"]), (Json{"p2"}));
  }
  // Checks that each session got one of the two frames without fixing which goes first.
  EXPECT_NE(sent[0].connectionId, sent[1].connectionId);
}

TEST_F(QueryServiceTest, AFailingFirstEvaluationSendsNothingAndLeavesNoSubscription) {
  EXPECT_EQ(testing::failureOf([&] { watch("a", "q1", "Products.all"); }), "Unknown queryType: Products.all");
  EXPECT_EQ(testing::failureOf([&] { watch("a", "q2", "getById:product", Json{{"id", 5}}); }),
            "\"id\" must be a text, not number");
  // Had the failed getById:product watch stayed registered, this change would run it again. No
  // frame after the debounce shows that it did not.
  service->notifyChange(EntityType::product);
  clock->advance(150ms);
  EXPECT_TRUE(take().empty());
}

TEST_F(QueryServiceTest, ChangesAreDebouncedIntoOneRefresh) {
  struct Case {
    // Must rise and begin with 0, since the loop advances the clock by the gap to the previous
    // entry.
    std::vector<int> changesAt;  // ms after the first
    int refreshAt;
  } cases[] = {
      {{0}, 150},
      {{0, 50, 100}, 250},   // each change re-arms while less than 150 ms have passed
      {{0, 100, 200}, 200},  // 200 ms since the oldest: the next loop turn
  };
  addProduct("p1", "Cola");
  watch("a", "q1", "getById:product", Json{{"id", "p1"}});
  // Raised before each change, so every refresh finds a different row and the last value tells
  // whether it read after the final change.
  double price = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refreshAt);
    frames.clear();
    int now = 0;
    for (int at : c.changesAt) {
      clock->advance(std::chrono::milliseconds(at - now));
      now = at;
      exec("UPDATE products SET unitary_price_sell = ? WHERE id = 'p1'", {++price});
      service->notifyChange(EntityType::product);
    }
    // Steps to 1 ms before the expected moment, finds nothing sent, then takes the last one. For
    // {0, 50, 100} that is 250 - 100 - 1 = 149 ms of silence counted from the last change.
    if (c.refreshAt > now) {
      clock->advance(std::chrono::milliseconds(c.refreshAt - now - 1));
      EXPECT_TRUE(take().empty());
      clock->advance(1ms);
    } else {
      // The refresh is due at the current time, so the clock runs what is due without moving.
      clock->advance(0ms);
    }
    const std::vector<Frame> sent = take();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].message["payload"]["rows"][0]["unitaryPriceSell"], price);
  }

  // Half a second after the oldest pending change the refresh starts at once.
  service->notifyChange(EntityType::product);
  // The timer armed by the first notice is now overdue but has not run, so the second notice finds
  // a pending change that is 600 ms old.
  clock->set(clock->now() + 600ms);
  exec("UPDATE products SET unitary_price_sell = 99 WHERE id = 'p1'");
  service->notifyChange(EntityType::product);
  // No timer is left: the notice itself started the refresh, and the earlier timer cannot fire a
  // second one.
  EXPECT_EQ(clock->pendingTimers(), 0u);
  const std::vector<Frame> sent = take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].message["payload"]["rows"][0]["unitaryPriceSell"], 99);
}

TEST_F(QueryServiceTest, FewChangedRowsGoAsADifferenceAndManyAsTheWholeResult) {
  // The creation times rise with the number, so p9 leads the list and p0 ends it.
  for (int i = 0; i < 10; ++i) addProduct("p" + std::to_string(i), "P" + std::to_string(i), 1, 1000 + i);
  watch("a", "q1", "products.all");
  frames.clear();
  const auto refresh = [&] {
    service->notifyChange(EntityType::product);
    clock->advance(150ms);
    return take();
  };

  exec("UPDATE products SET unitary_price_sell = 2 WHERE id = 'p3'");
  std::vector<Frame> sent = refresh();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].message["type"], "queryDeltaUpdate");
  const Json& delta = sent[0].message["payload"];
  EXPECT_EQ(delta["queryId"], "q1");
  EXPECT_EQ(ids(delta["updated"]), (Json{"p3"}));
  EXPECT_EQ(delta["added"], Json::array());
  EXPECT_EQ(delta["removed"], Json::array());
  // All ten ids are sent although only one row is, so the receiver can put its rows in order
  // without having the others again.
  EXPECT_EQ(delta["orderedIds"].size(), 10u);
  EXPECT_EQ(delta["orderedIds"][0], "p9");

  // One row removed and one added are 2 changes among 10 rows, still few enough for a difference.
  exec("DELETE FROM products WHERE id = 'p0'");
  addProduct("new", "Nuevo", 1, 5000);
  sent = refresh();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(ids(sent[0].message["payload"]["added"]), (Json{"new"}));
  EXPECT_EQ(sent[0].message["payload"]["removed"], (Json{"p0"}));

  // Six of the ten rows change, which is more than half. The count stays at ten because "new" took
  // the place of p0.
  exec("UPDATE products SET unitary_price_sell = 3 WHERE id IN ('p1', 'p2', 'p3', 'p4', 'p5', 'p6')");
  sent = refresh();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].message["type"], "queryUpdate");
  EXPECT_EQ(sent[0].message["payload"]["rows"].size(), 10u);

  // The query runs again after the notice, but equal rows send no frame at all.
  EXPECT_TRUE(refresh().empty());  // nothing changed

  exec("DELETE FROM products");
  sent = refresh();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].message["type"], "queryUpdate");
  EXPECT_EQ(sent[0].message["payload"]["rows"], Json::array());
}

TEST_F(QueryServiceTest, OnlyQueriesThatDependOnTheChangedTypeRunAgain) {
  addProduct("p1", "Cola");
  watch("a", "all", "products.all");
  watch("a", "byName", "products.byName", Json{{"query", "co"}});
  frames.clear();
  exec("UPDATE products SET unitary_price_sell = 5");
  // The update touched the row that both queries show, but only the notified type counts: byName
  // is not run again and keeps its old price.
  service->notifyChange(EntityType::area);  // products.all lists areas, products.byName does not
  clock->advance(150ms);
  std::vector<Frame> sent = take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].message["payload"]["queryId"], "all");
  service->notifyChange(EntityType::customer);
  clock->advance(150ms);
  EXPECT_TRUE(take().empty());
}

TEST_F(QueryServiceTest, KindsToldOfTogetherShareOneDebounce) {
  addProduct("p1", "Cola");
  watch("a", "products", "products.all");
  watch("a", "byName", "products.byName", Json{{"query", "co"}});
  watch("a", "ingredients", "ingredients.all");
  frames.clear();
  exec("UPDATE products SET unitary_price_sell = 5");
  exec("INSERT INTO ingredients (id, name, unitary_price_buy, stock, stock_min, unit) VALUES ('i1', 'Leche', 1, 9, 0, 'l')");
  const std::vector<EntityType> kinds{EntityType::area, EntityType::ingredient};
  service->notifyChanges(kinds);
  // Two kinds in one call arm a single timer, not one each.
  EXPECT_EQ(clock->pendingTimers(), 1u);
  clock->advance(149ms);
  EXPECT_TRUE(take().empty());
  clock->advance(1ms);
  std::vector<std::string> refreshed;
  for (const Frame& frame : take()) refreshed.push_back(frame.message["payload"]["queryId"].get<std::string>());
  // The order in which the two queries are refreshed is not part of what is checked.
  std::sort(refreshed.begin(), refreshed.end());
  EXPECT_EQ(refreshed, (std::vector<std::string>{"ingredients", "products"}));  // byName lists no areas
}

TEST_F(QueryServiceTest, AnUnwatchEndsOnlyThatSessionsSubscription) {
  addProduct("p1", "Cola");
  watch("a", "q", "getById:product", Json{{"id", "p1"}});
  watch("b", "q", "getById:product", Json{{"id", "p1"}});
  service->handleUnwatchRequest("b", "q");
  // Session c never watched anything. The query id is the same as for a, so this also shows that
  // the id alone ends no subscription.
  service->handleUnwatchRequest("c", "q");  // unknown: nothing
  frames.clear();
  exec("UPDATE products SET unitary_price_sell = 7");
  service->notifyChange(EntityType::product);
  clock->advance(150ms);
  std::vector<Frame> sent = take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].connectionId, "a");

  // Two watches under one id: the unwatch ends the first, the second stays.
  watch("a", "q", "getById:product", Json{{"id", "p1"}});
  service->handleUnwatchRequest("a", "q");
  frames.clear();
  exec("UPDATE products SET unitary_price_sell = 8");
  service->notifyChange(EntityType::product);
  clock->advance(150ms);
  sent = take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].message["type"], "queryUpdate");  // its id was forgotten: a whole result again
}

TEST_F(QueryServiceTest, AnEndedSessionLeavesItsSharedEntriesToTheOthers) {
  addProduct("p1", "Cola");
  watch("a", "q1", "products.all");
  watch("a", "q2", "ingredients.all");
  watch("b", "q3", "products.all");
  // Ends both watches of a. ingredients.all had no other watcher, so the ingredient notice below
  // has nothing to refresh, while products.all lives on for b.
  service->handleClientDisconnect("a");
  service->handleClientDisconnect("nobody");
  frames.clear();
  exec("UPDATE products SET unitary_price_sell = 7");
  service->notifyChange(EntityType::product);
  service->notifyChange(EntityType::ingredient);
  clock->advance(150ms);
  std::vector<Frame> sent = take();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].connectionId, "b");
  EXPECT_EQ(sent[0].message["payload"]["queryId"], "q3");
}

TEST_F(QueryServiceTest, ACachedResultServesFiveSeconds) {
  addProduct("p1", "Cola", 1);
  const auto priceSeen = [&] {
    frames.clear();
    watch("a", "q", "getById:product", Json{{"id", "p1"}});
    // Without this the next watch would join the living entry and get the rows last sent, and the
    // cache would never be asked.
    service->handleUnwatchRequest("a", "q");  // the entry goes, its cached result stays
    return frames.at(0).message["payload"]["rows"][0]["unitaryPriceSell"].get<double>();
  };
  const Clock::TimePoint start = clock->now();
  EXPECT_EQ(priceSeen(), 1);
  exec("UPDATE products SET unitary_price_sell = 2");  // behind the service's back
  clock->set(start + 5s);
  EXPECT_EQ(priceSeen(), 1);  // cached at start; 5 s old is still fresh
  // One microsecond past five seconds is enough to read again, so the limit itself still counts as
  // fresh.
  clock->set(start + 5s + 1us);
  EXPECT_EQ(priceSeen(), 2);
  exec("UPDATE products SET unitary_price_sell = 3");
  // The result read just before, with price 2, has not aged at all. Seeing 3 without moving the
  // clock shows that the notice drops it and that the debounce does not delay this.
  service->notifyChange(EntityType::product);  // a change drops it at once
  EXPECT_EQ(priceSeen(), 3);
}

}  // namespace
}  // namespace tarvex
