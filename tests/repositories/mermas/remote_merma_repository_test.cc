// SPDX-License-Identifier: MIT
// Waste records in client mode over the real sync server: recorded by the
// server's own action, so the server's stock falls and its ledger gets the
// record's movement; edited and deleted with the editor's reason.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "repositories/mermas/merma_repository_provider.h"
#include "repositories/mermas/remote_merma_repository.h"
#include "repositories/support/remote_shop_fixture.h"
#include "support/failure_of.h"

namespace tarvex {
namespace {

using testing::failureOf;
using testing::runUntilComplete;

// Each test writes through the client's repository and then looks at the server's tables by SQL,
// so a pass means the server itself changed. The stocks text starts at 10.0/5.0/20.0, with the
// product p1 first and the ingredient i1 last, and most checks are arithmetic on those figures. A
// refused edit or delete comes back as an unsuccessful result, whereas a refused recording is
// raised as an error. This helper reduces records to their ids for comparing lists.
std::vector<std::string> idsOf(const std::vector<Merma>& records) {
  std::vector<std::string> ids;
  for (const Merma& record : records) ids.push_back(record.id);
  return ids;
}

class RemoteMermaRepositoryTest : public testing::RemoteShopFixture {
 protected:
  std::shared_ptr<MermaRepository> mermas() { return repository(mermaRepositoryProvider); }

  /// Two coffees dropped.
  std::string dropTwoCoffees() {
    // Takes p1 from 10 to 8. The description and the turn are filled in so that tests can find
    // them again on the server.
    return runUntilComplete(mermas()->createMerma(StockEntityType::product, "p1", MermaReason::damaged, 2, "u-ana",
                                                  std::string("se cayeron"), std::string("t1")));
  }

  /// The movement the ledger holds under the record's id.
  std::string movementOf(const std::string& id) {
    // The record's id is enough to find its movement. Entity, direction and quantity come back as
    // one text, such as "product p1 out 2.0".
    return text("SELECT entity_type || ' ' || entity_id || ' ' || movement_type || ' ' || quantity "
                "FROM stock_movements WHERE id = '" + id + "'");
  }
};

TEST_F(RemoteMermaRepositoryTest, AWasteRecordLowersTheServersStockAndLeavesItsMovement) {
  // Makes sure the provider chose the client implementation; a local one would leave the server
  // out of the test.
  ASSERT_NE(std::dynamic_pointer_cast<RemoteMermaRepository>(mermas()), nullptr);
  // Recorded before any waste exists, so the empty first list can be told from the second one
  // after the rerun.
  auto damaged = record(mermas()->watchAllMermas({.reason = MermaReason::damaged}));
  EXPECT_TRUE(awaitValue(damaged).empty());

  const std::string id = dropTwoCoffees();
  ASSERT_FALSE(id.empty());
  EXPECT_EQ(stocks(), "8.0/5.0/20.0");
  EXPECT_EQ(text("SELECT reason || ' ' || quantity || ' ' || description || ' ' || working_turn_id FROM mermas "
                 "WHERE id = '" + id + "'"),
            "damaged 2.0 se cayeron t1");
  EXPECT_EQ(movementOf(id), "product p1 out 2.0");
  // The change events came before the answer: the replica gets the record,
  // its movement under the same id and the lower stock.
  testing::runUntil([&] { return terminal->settled(); }, std::chrono::seconds(5), "the change events applied");
  // Read from the terminal's own database, not the server's, to show that the movement arrived
  // there as well.
  EXPECT_EQ(terminal->text("SELECT movement_type || ' ' || quantity FROM stock_movements WHERE id = '" + id + "'"),
            "out 2.0");
  EXPECT_EQ(terminal->text("SELECT stock FROM products WHERE id = 'p1'"), "8.0");

  rerunLiveQueries();
  EXPECT_EQ(idsOf(awaitValue(damaged, 2)), std::vector<std::string>{id});
  const std::vector<Merma> all = runUntilComplete(mermas()->getAll());
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all.front().entityType, StockEntityType::product);
  EXPECT_EQ(all.front().reason, MermaReason::damaged);
  EXPECT_EQ(all.front().description, "se cayeron");
}

TEST_F(RemoteMermaRepositoryTest, TheFilteredListIsTheServersAnswerToEachFilter) {
  const std::string id = dropTwoCoffees();
  struct Case {
    const char* name;
    MermaFilter filter;
    std::vector<std::string> ids;
  };
  // An unset filter field does not restrict the list, so the empty filter finds the record. Text
  // matches on a part: "cayeron" is found within "se cayeron".
  const std::vector<Case> cases = {
      {"no filter", {}, {id}},
      {"its reason", {.reason = MermaReason::damaged}, {id}},
      {"other reason", {.reason = MermaReason::expired}, {}},
      {"its entity type", {.entityType = StockEntityType::product}, {id}},
      {"other entity type", {.entityType = StockEntityType::ingredient}, {}},
      {"description text", {.searchQuery = "cayeron"}, {id}},
      {"other text", {.searchQuery = "robo"}, {}},
  };
  for (const Case& c : cases) {
    // Each filter gets a new recording, so its first value is the answer to that filter.
    auto lists = record(mermas()->watchAllMermas(c.filter));
    EXPECT_EQ(idsOf(awaitValue(lists)), c.ids) << c.name;
  }
}

TEST_F(RemoteMermaRepositoryTest, MoreThanTheStockIsRefusedAndNothingIsStored) {
  // 50 is more than the 20 in stock for i1.
  const std::string failure = failureOf([&] {
    runUntilComplete(mermas()->createMerma(StockEntityType::ingredient, "i1", MermaReason::expired, 50, "u-ana",
                                           std::nullopt, std::nullopt));
  });
  // Looks for parts of the message, so any text around them does not matter; the entity's id must
  // be among it.
  EXPECT_NE(failure.find("Stock insuficiente"), std::string::npos) << failure;
  EXPECT_NE(failure.find("i1"), std::string::npos) << failure;
  EXPECT_EQ(stocks(), "10.0/5.0/20.0");
  EXPECT_EQ(count("mermas"), 0);
  EXPECT_EQ(count("stock_movements"), 0);
}

TEST_F(RemoteMermaRepositoryTest, AnEditMovesTheStockBackAndAgainOnlyWithAReason) {
  const std::string id = dropTwoCoffees();
  // Starts from the record as the server returned it, so the fields not changed below keep their
  // stored values.
  Merma edited = runUntilComplete(mermas()->getAll()).front();
  edited.entityType = StockEntityType::ingredient;
  edited.entityId = "i1";
  edited.reason = MermaReason::expired;
  edited.quantity = 1;

  // A reason of one space counts as none. The edit fails as a result to inspect, and the stock
  // keeps its 8.0.
  const CommandResult blank = runUntilComplete(mermas()->update(edited, " "));
  EXPECT_FALSE(blank.success);
  EXPECT_EQ(blank.errorMessage, "Motivo obligatorio");
  EXPECT_EQ(stocks(), "8.0/5.0/20.0");

  const CommandResult done = runUntilComplete(mermas()->update(edited, "Era pan, no café"));
  ASSERT_TRUE(done.success) << done.errorMessage.value_or("");
  // The 2 coffees go back, 8 + 2 = 10, and 1 is taken from i1, 20 - 1 = 19.
  EXPECT_EQ(stocks(), "10.0/5.0/19.0");
  EXPECT_EQ(text("SELECT reason FROM mermas WHERE id = '" + id + "'"), "expired");
  EXPECT_EQ(movementOf(id), "ingredient i1 out 1.0");
  // The edit replaced the movement; a second one would count the waste twice in the ledger.
  EXPECT_EQ(count("stock_movements"), 1);
}

TEST_F(RemoteMermaRepositoryTest, ADeleteNeedsAReasonAndThenGivesTheStockBack) {
  const std::string id = dropTwoCoffees();
  const CommandResult blank = runUntilComplete(mermas()->deleteById(id, " "));
  EXPECT_FALSE(blank.success);
  EXPECT_EQ(blank.errorMessage, "Motivo obligatorio");
  // The refused delete leaves the record in place for the second attempt.
  EXPECT_EQ(count("mermas"), 1);
  EXPECT_EQ(stocks(), "8.0/5.0/20.0");

  const CommandResult done = runUntilComplete(mermas()->deleteById(id, "Registrada dos veces"));
  ASSERT_TRUE(done.success) << done.errorMessage.value_or("");
  EXPECT_EQ(count("mermas"), 0);
  // The movement goes with its record, so the ledger agrees with the restored 8 + 2 = 10.
  EXPECT_EQ(count("stock_movements"), 0);
  EXPECT_EQ(stocks(), "10.0/5.0/20.0");
}

}  // namespace
}  // namespace tarvex
