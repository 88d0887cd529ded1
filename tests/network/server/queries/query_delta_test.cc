// SPDX-License-Identifier: MIT
// Registry keys, row differences and the choice between a difference and
// the whole result.
#include <gtest/gtest.h>

#include "network/server/queries/query_delta.h"
#include "network/server/queries/query_registry.h"

namespace tarvex {
namespace {

// Checks the steps between a subscription and the choice of what to send, with values built in
// memory. The registry puts subscriptions with the same key into one entry, each as a pair of
// session and query id, and drops the entry with its last pair. computeDelta pairs old and new
// rows by the text of their id, and needsFullUpdate weighs that difference together with both row
// lists.
TEST(QueryEntryKey, NamesSortedAndValuesAsJsonText) {
  EXPECT_EQ(QueryEntry::computeKey("products.all", Json::object()), "products.all");
  EXPECT_EQ(QueryEntry::computeKey("q", Json{{"b", 1}, {"a", "x"}}), R"(q?a="x"&b=1)");
  EXPECT_EQ(QueryEntry::computeKey("q", Json{{"a", "x"}, {"b", 1}}), QueryEntry::computeKey("q", Json{{"b", 1}, {"a", "x"}}));
  // The values keep their JSON quotes, q?id=7 against q?id="7", so a number and a text never share
  // an entry.
  EXPECT_NE(QueryEntry::computeKey("q", Json{{"id", 7}}), QueryEntry::computeKey("q", Json{{"id", "7"}}));
  // UTF-16 order: a letter beyond the basic plane sorts before U+FF21.
  EXPECT_EQ(QueryEntry::computeKey("q", Json{{"\uff21", 1}, {"\U0001F600", 2}}), "q?\U0001F600=2&\uff21=1");
}

TEST(QueryRegistryTest, UnsubscribingRemovesTheFirstMatchAndEmptyEntries) {
  QueryRegistry registry;
  auto shared = registry.subscribe("a", Json{{"id", "1"}}, "q", "getById:product");
  EXPECT_EQ(registry.subscribe("b", Json{{"id", "1"}}, "q", "getById:product"), shared);
  // The same session and query id now stand in two entries, so the pair alone does not name one
  // subscription.
  registry.subscribe("a", Json::object(), "q", "products.all");
  EXPECT_EQ(registry.unsubscribe("a", "q"), shared);  // the first entry in registry order
  EXPECT_EQ(shared->subscriptions, (std::vector<QuerySubscription>{{"b", "q"}}));
  EXPECT_EQ(registry.unsubscribe("x", "q"), nullptr);
  EXPECT_EQ(registry.unsubscribeAll("b"), (std::vector<std::string>{R"(getById:product?id="1")"}));
  ASSERT_EQ(registry.entries().size(), 1u);
  EXPECT_EQ(registry.entries()[0]->queryType, "products.all");
  // The subscription did exist, but its entry went with it. A null result therefore means either
  // "unknown" or "nothing left to keep", and the caller cannot tell which.
  EXPECT_EQ(registry.unsubscribe("a", "q"), nullptr);
  EXPECT_TRUE(registry.entries().empty());
}

TEST(QueryDeltaTest, DeepEqualityIgnoresKeyOrderAndNumberForm) {
  EXPECT_TRUE(deepEquals(Json::parse(R"({"a":1,"b":[1,{"c":2}]})"), Json::parse(R"({"b":[1.0,{"c":2}],"a":1})")));
  // A key that holds null is not the same as a missing key.
  EXPECT_FALSE(deepEquals(Json::parse(R"({"a":1})"), Json::parse(R"({"a":1,"b":null})")));
  EXPECT_FALSE(deepEquals(Json::parse("[1,2]"), Json::parse("[2,1]")));
  EXPECT_FALSE(deepEquals(Json::parse("{}"), Json::parse("[]")));
  // Values of different kinds differ here, although ids are matched by their text.
  EXPECT_FALSE(deepEquals(Json("1"), Json(1)));
}

Json rows(std::initializer_list<std::pair<Json, int>> idsAndValues) {
  Json out = Json::array();
  for (const auto& [id, value] : idsAndValues) out.push_back(Json{{"id", id}, {"v", value}});
  return out;
}

TEST(QueryDeltaTest, RowsAreMatchedByTheTextOfTheirId) {
  const Json before = rows({{"1", 1}, {"2", 2}, {"3", 3}, {5, 5}});
  const Json after =
      Json::parse(R"([{"id":3,"v":3},{"id":"1","v":9},{"id":"4","v":4},{"id":5,"v":5.0},{"v":0},{"id":null}])");
  const QueryDelta delta = computeDelta(before, after);
  EXPECT_EQ(delta.added, Json::parse(R"([{"id":"4","v":4}])"));
  // 3 and "3" are one row, whose id changed kind; 5 and 5.0 are equal.
  EXPECT_EQ(delta.updated, Json::parse(R"([{"id":3,"v":3},{"id":"1","v":9}])"));
  EXPECT_EQ(delta.removed, Json::parse(R"(["2"])"));
  // The ids come as texts in the order of the new rows, numbers included: 3 becomes "3". The two
  // rows without a usable id appear here no more than in the difference.
  EXPECT_EQ(orderedIds(after), Json::parse(R"(["3","1","4","5"])"));

  // A repeated id: the later row counts, at the earlier one's place.
  const QueryDelta repeated = computeDelta(rows({{"1", 1}}), rows({{"1", 1}, {"1", 2}}));
  EXPECT_EQ(repeated.updated, rows({{"1", 2}}));
  EXPECT_EQ(orderedIds(rows({{"1", 1}, {"1", 2}})), Json::parse(R"(["1","1"])"));
}

TEST(QueryDeltaTest, MoreThanHalfChangedOrAnEmptyResultGoesWhole) {
  struct Case {
    const char* name;
    Json before, after;
    bool full;
    // Added, updated and removed rows together. Rows without an id count for nothing, so "summary
    // changed" has 0 changes and must still go whole, which only a comparison of the rows
    // themselves can find.
    std::size_t changes;
  } cases[] = {
      {"3 of 6", rows({{"1", 1}, {"2", 1}, {"3", 1}, {"4", 1}, {"5", 1}, {"6", 1}}),
       rows({{"1", 2}, {"2", 2}, {"3", 2}, {"4", 1}, {"5", 1}, {"6", 1}}), false, 3},
      {"4 of 6", rows({{"1", 1}, {"2", 1}, {"3", 1}, {"4", 1}, {"5", 1}, {"6", 1}}),
       rows({{"1", 2}, {"2", 2}, {"3", 2}, {"4", 2}, {"5", 1}, {"6", 1}}), true, 4},
      {"became empty", rows({{"1", 1}}), Json::array(), true, 1},
      {"moved only", rows({{"1", 1}, {"2", 2}}), rows({{"2", 2}, {"1", 1}}), false, 0},
      {"summary unchanged", Json::parse(R"([{"total":5}])"), Json::parse(R"([{"total":5}])"), false, 0},
      {"summary changed", Json::parse(R"([{"total":5}])"), Json::parse(R"([{"total":6}])"), true, 0},
      {"both empty", Json::array(), Json::array(), false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QueryDelta delta = computeDelta(c.before, c.after);
    EXPECT_EQ(delta.changeCount(), c.changes);
    // Exactly half, 3 of 6, still goes as a difference, while 4 of 6 goes whole. "moved only" has
    // no changed row and needs no whole result either.
    EXPECT_EQ(needsFullUpdate(c.before, c.after, delta), c.full);
  }
}

}  // namespace
}  // namespace tarvex
