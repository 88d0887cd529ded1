// SPDX-License-Identifier: MIT
// The queue order of an area's kitchen orders: the unchecked priority write
// and the reorder that numbers the queue from 0.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/daos/comandas_dao_fixture.h"
#include "data/session/database_session.h"
#include "support/failure_of.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using testing::ComandasDaoTest;
using testing::failureOf;
using testing::runUntilComplete;
using Changes = std::vector<ComandaPriorityChange>;

// Checks the two ways an area's queue is changed. updateComandaPriority stores the number as
// given, even -2 on a delivered order, and answers how many rows it changed, so an unknown id
// gives 0. reorderComandasInArea puts the given ids first, lets the rest of the area follow in
// board order, numbers them all from 0 and answers just the rows whose number changed. Its static
// form works on a caller's session, so its writes stand or fall with that transaction.
TEST_F(ComandasDaoTest, APriorityIsWrittenUncheckedWithItsUpdateTime) {
  insertQueued({.id = "a", .status = ComandaStatus::entregado, .priority = 4});
  EXPECT_EQ(runUntilComplete(comandas().updateComandaPriority("a", -2)), 1);
  EXPECT_EQ(row("a").priority, -2);
  EXPECT_TRUE(row("a").updatedAt.has_value());
  EXPECT_EQ(runUntilComplete(comandas().updateComandaPriority("nope", 1)), 0);
}

TEST_F(ComandasDaoTest, ReorderPutsTheGivenComandasOfTheAreaFirstAndWritesOnlyTheMovedOnes) {
  struct Case {
    std::string name;
    std::vector<std::string> ordered;  // "A", "B", "C" of the case's area; "X" of another area
    Changes expected;                  // with the case's ids
  };
  // Each case starts from A 0, B 1, C 2. "C then A" gives C 0, A 1, and B follows with 2. In the
  // last case B takes 0 and A takes 1, while C keeps 2 and is therefore missing from the answer.
  // Skipped ids use up no number.
  const std::vector<Case> cases{
      {"C then A", {"C", "A"}, {{"C", 0}, {"A", 1}, {"B", 2}}},
      {"already in order", {"A", "B"}, {}},
      {"nothing given", {}, {}},
      {"another area's id is ignored", {"X", "C"}, {{"C", 0}, {"A", 1}, {"B", 2}}},
      {"unknown and repeated ids are skipped", {"ghost", "B", "B", "A"}, {{"B", 0}, {"A", 1}}},
  };
  addArea("bar");
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new area for each case keeps the orders of earlier cases out of the queue being numbered.
    const std::string area = "area-" + std::to_string(index++);
    addArea(area);
    const auto id = [&](const std::string& letter) { return area + "-" + letter; };
    const std::map<std::string, std::int64_t> start{{"A", 0}, {"B", 1}, {"C", 2}};
    for (const auto& [letter, priority] : start) insertQueued({.id = id(letter), .priority = priority, .area = area});
    insertQueued({.id = id("X"), .priority = 7, .area = "bar"});

    std::vector<std::string> ordered;
    // "ghost" stays without the area prefix; no stored order has that id.
    for (const std::string& letter : c.ordered) ordered.push_back(letter == "ghost" ? letter : id(letter));
    Changes expected;
    for (const auto& change : c.expected) expected.push_back({id(change.id), change.priority});
    EXPECT_EQ(runUntilComplete(comandas().reorderComandasInArea(area, ordered)), expected);

    // Starts from the old numbers and lays the expected changes over them, so orders missing from
    // the answer are checked for their old priority too.
    std::map<std::string, std::int64_t> finalPriority = start;
    for (const auto& change : c.expected) finalPriority[change.id] = change.priority;
    for (const auto& [letter, priority] : finalPriority) {
      SCOPED_TRACE(letter);
      const Comanda stored = row(id(letter));
      EXPECT_EQ(stored.priority, priority);
      EXPECT_EQ(stored.updatedAt.has_value(), priority != start.at(letter));  // unmoved rows are not written
    }
    EXPECT_EQ(row(id("X")).priority, 7);
    EXPECT_FALSE(row(id("X")).updatedAt.has_value());
  }
}

// "front" goes from 9 to 0. The other two tie at 5, and the later createdAt comes first, so "new"
// gets 1 and "old" gets 2.
TEST_F(ComandasDaoTest, TheRestOfTheAreaFollowsInBoardOrderAndGapsAreClosed) {
  insertQueued({.id = "old", .priority = 5});
  insertQueued({.id = "new", .priority = 5, .createdAt = 1'700'000'100});
  insertQueued({.id = "front", .priority = 9});
  EXPECT_EQ(runUntilComplete(comandas().reorderComandasInArea("kitchen", {"front"})),
            (Changes{{"front", 0}, {"new", 1}, {"old", 2}}));
}

TEST_F(ComandasDaoTest, AReorderInsideTheCallersJobGoesWhenALaterStepFails) {
  insertQueued({.id = "a", .priority = 0});
  insertQueued({.id = "b", .priority = 1});
  auto job = db->runInTransaction({}, [](DatabaseSession& session) {
    // Two changes reported here mean the reorder had done its work before the throw, so the old
    // priorities found afterwards come from the rollback.
    EXPECT_EQ(ComandasDao::reorderComandasInAreaOn(session, "kitchen", {"b", "a"}).size(), 2u);
    throw std::runtime_error("later step failed");
  });
  EXPECT_EQ(failureOf([&] { runUntilComplete(std::move(job)); }), "later step failed");
  EXPECT_EQ(row("a").priority, 0);
  EXPECT_EQ(row("b").priority, 1);
  EXPECT_FALSE(row("b").updatedAt.has_value());
}

}  // namespace
}  // namespace tarvex
