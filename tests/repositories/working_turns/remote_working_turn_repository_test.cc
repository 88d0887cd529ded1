// SPDX-License-Identifier: MIT
// The client-mode working-turn repository against the real sync server over
// the small shop (open turn t1, closed turn t0, both opened by "ana"):
// opening and closing by the server's rules, the open turn's live query,
// the sales total, and the turn listings with their openers.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "repositories/support/remote_shop_fixture.h"
#include "repositories/working_turns/remote_working_turn_repository.h"
#include "repositories/working_turns/working_turn_repository_provider.h"
#include "support/failure_of.h"

namespace tarvex::testing {
namespace {

// Opens, closes and lists turns through the repository the provider gives, then checks the effect
// by SQL as well as through the repository's reads. The helpers build an opening request and
// reduce listings to their ids in order. Each test starts from the shop the base fixture prepares,
// with one turn open, so a new one can only be created once that is closed. After a write, the
// tests call rerunLiveQueries() before waiting for a watched value to change.
WorkingTurn opening(double initialCash, std::optional<std::string> notes) {
  WorkingTurn turn;
  turn.openedByUserId = "u-ana";
  turn.startTime = DateTime::now();
  turn.initialCash = initialCash;
  turn.notes = std::move(notes);
  return turn;
}

// Keeps the listing's order, so comparing the ids checks the sorting along with the filter.
std::vector<std::string> idsOf(const std::vector<WorkingTurnWithUser>& turns) {
  std::vector<std::string> ids;
  for (const WorkingTurnWithUser& turn : turns) ids.push_back(turn.workingTurn.id);
  return ids;
}

class RemoteWorkingTurnRepositoryTest : public RemoteShopFixture {
 protected:
  // The base goes first, because repository() belongs to it and relies on what it sets up.
  void SetUp() override {
    RemoteShopFixture::SetUp();
    turns = repository(workingTurnRepositoryProvider);
  }

  std::shared_ptr<WorkingTurnRepository> turns;
};

TEST_F(RemoteWorkingTurnRepositoryTest, OpeningAndClosingFollowTheServersRulesAndTheOpenTurnIsWatched) {
  // The member has the interface type; this makes sure the provider chose the remote
  // implementation, without which the rest would prove nothing about client mode.
  ASSERT_NE(std::dynamic_pointer_cast<RemoteWorkingTurnRepository>(turns), nullptr);
  auto open = record(turns->watchOpenTurn());
  ASSERT_TRUE(awaitValue(open).has_value());
  EXPECT_EQ(open->back()->id, "t1");

  // A turn is open: the opening is refused as a failed result, nothing stored.
  const CommandResult refused = runUntilComplete(turns->create(opening(50, std::nullopt)));
  EXPECT_FALSE(refused.success);
  EXPECT_EQ(count("working_turns"), 2);

  // The close keeps the tax the turn's sales accumulated.
  exec("UPDATE working_turns SET tax_amount = 3.5 WHERE id = 't1'");
  // closeTurn() takes no tax, so the 3.5 written just above can only survive if the close leaves
  // it alone. The final 1 in the expected text says that the end time was set.
  runUntilComplete(turns->closeTurn("t1", "u-ana", std::string("cuadra"), 100));
  EXPECT_EQ(text("SELECT closed_by_user_id || ' ' || declared_cash || ' ' || notes || ' ' || tax_amount || ' ' || "
                 "(end_time IS NOT NULL) FROM working_turns WHERE id = 't1'"),
            "u-ana 100.0 cuadra 3.5 1");
  // Closing the same turn again has to throw, unlike a refused opening, which comes back as a
  // result with success false.
  EXPECT_NE(failureOf([&] { runUntilComplete(turns->closeTurn("t1", "u-ana", std::nullopt, 1)); }), "no failure");
  rerunLiveQueries();
  // back() is the latest emission and is itself optional: an empty one means that no turn is open.
  runUntil([&] { return !open->back().has_value(); }, std::chrono::seconds(5), "no open turn");
  EXPECT_EQ(runUntilComplete(turns->getOpenTurn()), std::nullopt);

  const CommandResult opened = runUntilComplete(turns->create(opening(80, std::string("mañana"))));
  ASSERT_TRUE(opened.success) << opened.errorMessage.value_or("");
  ASSERT_TRUE(opened.resultEntityId.has_value());
  // The request carried no id, so the one to look up comes from the result.
  const std::string id = *opened.resultEntityId;
  EXPECT_EQ(text("SELECT opened_by_user_id || ' ' || initial_cash || ' ' || notes FROM working_turns WHERE id = '" +
                 id + "' AND end_time IS NULL"),
            "u-ana 80.0 mañana");
  // Opening a turn also stores inventory snapshots for it, at least one here.
  EXPECT_GT(std::stoi(text("SELECT COUNT(*) FROM working_turn_inventory_snapshots WHERE working_turn_id = '" + id +
                           "'")),
            0);
  EXPECT_EQ(runUntilComplete(turns->getOpenTurn())->id, id);
  rerunLiveQueries();
  // Tests for a value first, since the latest emission may still be the empty one from the close.
  runUntil([&] { return open->back().has_value() && open->back()->id == id; }, std::chrono::seconds(5),
           "the new open turn");
}

TEST_F(RemoteWorkingTurnRepositoryTest, AClientNeverSendsATurnsSales) {
  // The server adds each sale to its turn at checkout: nothing goes out.
  runUntilComplete(turns->updateWorkingTurnSales("t1", 12.5));
  EXPECT_EQ(text("SELECT accumulated_sales FROM working_turns WHERE id = 't1'"), "0.0");
  EXPECT_EQ(count("sync_logs"), 0);
  EXPECT_EQ(count("protected_mutation_receipts"), 0);
}

TEST_F(RemoteWorkingTurnRepositoryTest, ListingsCarryTheOpenerAndFilter) {
  const std::vector<WorkingTurn> all = runUntilComplete(turns->getAll());
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all.front().id, "t1");  // newest start first
  EXPECT_EQ(runUntilComplete(turns->getById("t0"))->endTime.has_value(), true);
  EXPECT_EQ(runUntilComplete(turns->getById("no-such-turn")), std::nullopt);

  // One row of the filter table; an empty field leaves that filter out, and `ids` is the expected
  // listing in order.
  struct Case {
    std::optional<bool> isOpen;
    std::optional<std::string> search;
    std::optional<DateTime> startDate;
    std::vector<std::string> ids;
  };
  // "AN" finds "ana", so the search ignores case and accepts part of the name. The start date lies
  // between the two turns' starts and drops t0.
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, std::nullopt, {"t1", "t0"}},
      {true, std::nullopt, std::nullopt, {"t1"}},
      {false, std::nullopt, std::nullopt, {"t0"}},
      {std::nullopt, std::string("AN"), std::nullopt, {"t1", "t0"}},
      {std::nullopt, std::string("bea"), std::nullopt, {}},
      {std::nullopt, std::nullopt, DateTime::fromSeconds(1650000000), {"t1"}},
  };
  for (const Case& c : cases) {
    auto listed = record(turns->watchWorkingTurns(std::nullopt, c.isOpen, c.search, c.startDate));
    const std::vector<WorkingTurnWithUser>& value = awaitValue(listed);
    EXPECT_EQ(idsOf(value), c.ids) << c.search.value_or("-");
    // For the search that finds nothing this loop has no entries, and the comparison of ids above
    // is the whole check.
    for (const WorkingTurnWithUser& entry : value) {
      EXPECT_EQ(entry.user.id, "u-ana");
      EXPECT_EQ(entry.user.name, "ana");
    }
  }
}

}  // namespace
}  // namespace tarvex::testing
