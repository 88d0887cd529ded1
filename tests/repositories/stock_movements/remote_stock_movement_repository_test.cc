// SPDX-License-Identifier: MIT
// The stock ledger in client mode: read from the server's queries, filtered
// there; and the read-only repositories of the client, re-created with the
// command gateway like every other one.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "repositories/audit_log/audit_log_repository_provider.h"
#include "repositories/audit_log/remote_audit_log_repository.h"
#include "repositories/exchange_rates/exchange_rate_repository_provider.h"
#include "repositories/exchange_rates/remote_exchange_rate_repository.h"
#include "repositories/mermas/merma_repository_provider.h"
#include "repositories/stock_movements/remote_stock_movement_repository.h"
#include "repositories/stock_movements/stock_movement_repository_provider.h"
#include "repositories/support/remote_shop_fixture.h"

namespace tarvex {
namespace {

using testing::runUntilComplete;

// Checks a client terminal's stock ledger against a live sync server. Movements are inserted
// straight into the server's database, read back through the terminal's repository and compared by
// id, while the terminal's own replica stays without them. Watched lists are collected with
// record() and awaitValue(), and a list that should change needs rerunLiveQueries() after the
// write. The last test drops and restores the connection and compares repository objects before
// and after it.
std::vector<std::string> idsOf(const std::vector<StockMovement>& movements) {
  std::vector<std::string> ids;
  for (const StockMovement& movement : movements) ids.push_back(movement.id);
  return ids;
}

// Counts a day as 24 hours, so daysAgo(30) is now minus 2,592,000 seconds.
DateTime daysAgo(int days) { return DateTime::fromSeconds(DateTime::now().secondsSinceEpoch() - days * 24 * 3600); }

class RemoteStockMovementRepositoryTest : public testing::RemoteShopFixture {
 protected:
  std::shared_ptr<StockMovementRepository> movements() { return repository(stockMovementRepositoryProvider); }

  /// A movement written on the server alone (the client's replica never saw it).
  void addOnServer(const std::string& id, MovementType type, DateTime at) {
    // Id and creation time are set explicitly because the tests compare ids and filter by date.
    runUntilComplete(database->stockMovements().insert(StockMovementsCompanion::insert(
        StockEntityType::product, "p1", type, 1, "u-ana", {.id = id, .createdAt = at})));
  }
};

TEST_F(RemoteStockMovementRepositoryTest, TheLedgerIsTheServersAndEachFilterIsAppliedThere) {
  ASSERT_NE(std::dynamic_pointer_cast<RemoteStockMovementRepository>(movements()), nullptr);
  addOnServer("sm-in", MovementType::in_, daysAgo(30));
  addOnServer("sm-adjust", MovementType::adjustment, daysAgo(2));
  // With no row in the replica, the ids found below can only have come from the server.
  EXPECT_EQ(terminal->text("SELECT COUNT(*) FROM stock_movements"), "0");

  // getAll() is checked for content only: sorting by id removes any dependence on its order. The
  // watched lists below are compared unsorted, so there the order counts.
  std::vector<std::string> all = idsOf(runUntilComplete(movements()->getAll()));
  std::sort(all.begin(), all.end());
  EXPECT_EQ(all, (std::vector<std::string>{"sm-adjust", "sm-in"}));

  struct Case {
    const char* name;
    StockMovementFilter filter;
    std::vector<std::string> ids;
  };
  // The two movements are 30 and 2 days old, on either side of the 7-day limit. A start date of 7
  // days ago therefore keeps only "sm-adjust", and the same moment as end date keeps only "sm-in".
  const std::vector<Case> cases = {
      {"no filter, newest first", {}, {"sm-adjust", "sm-in"}},
      {"entries", {.movementType = MovementType::in_}, {"sm-in"}},
      {"adjustments", {.movementType = MovementType::adjustment}, {"sm-adjust"}},
      {"exits", {.movementType = MovementType::out}, {}},
      {"since a week", {.startDate = daysAgo(7)}, {"sm-adjust"}},
      {"until a week ago", {.endDate = daysAgo(7)}, {"sm-in"}},
  };
  for (const Case& c : cases) {
    auto lists = record(movements()->watchAllMovements(c.filter));
    EXPECT_EQ(idsOf(awaitValue(lists)), c.ids) << c.name;
  }
}

TEST_F(RemoteStockMovementRepositoryTest, AWatchedListFollowsAWasteRecordedByThisTerminal) {
  // The watch is opened before the waste is recorded, so its first value has to be empty and the
  // second has to come from the query being evaluated again.
  auto exits = record(movements()->watchAllMovements({.movementType = MovementType::out}));
  EXPECT_TRUE(awaitValue(exits).empty());
  const std::string id = runUntilComplete(repository(mermaRepositoryProvider)
                                              ->createMerma(StockEntityType::product, "p1", MermaReason::expired, 1,
                                                            "u-ana", std::nullopt, std::nullopt));
  rerunLiveQueries();
  // The waste record's movement is the one under the record's id.
  EXPECT_EQ(idsOf(awaitValue(exits, 2)), std::vector<std::string>{id});
}

TEST_F(RemoteStockMovementRepositoryTest, ReadOnlyRepositoriesAreBuiltAgainWhenTheGatewayChanges) {
  struct Case {
    const char* name;
    // The three repositories have unrelated interfaces; shared_ptr<void> lets one table hold them
    // and still compares the objects' addresses.
    std::function<std::shared_ptr<void>()> read;
  };
  const std::vector<Case> cases = {
      {"stock movements", [&] { return std::shared_ptr<void>(repository(stockMovementRepositoryProvider)); }},
      {"audit log", [&] { return std::shared_ptr<void>(repository(auditLogRepositoryProvider)); }},
      {"exchange rates", [&] { return std::shared_ptr<void>(repository(exchangeRateRepositoryProvider)); }},
  };
  // Keeping the old objects alive means a new one can't be given the same address, so the
  // inequality below really shows a rebuild.
  std::vector<std::shared_ptr<void>> before;
  for (const Case& c : cases) {
    before.push_back(c.read());
    EXPECT_EQ(c.read(), before.back()) << c.name << ": read twice without a change";
  }
  // The query manager must be the same object after reconnecting. Otherwise its replacement alone
  // could explain the new repositories.
  const auto queries = terminal->holder()->queryManager();
  terminal->breakConnection();
  terminal->reconnect();
  ASSERT_EQ(terminal->holder()->queryManager(), queries);
  for (std::size_t i = 0; i < cases.size(); ++i) EXPECT_NE(cases[i].read(), before[i]) << cases[i].name;
  EXPECT_NE(std::dynamic_pointer_cast<RemoteAuditLogRepository>(repository(auditLogRepositoryProvider)), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<RemoteExchangeRateRepository>(repository(exchangeRateRepositoryProvider)),
            nullptr);
}

}  // namespace
}  // namespace tarvex
