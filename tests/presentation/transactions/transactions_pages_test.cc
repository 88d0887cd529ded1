// SPDX-License-Identifier: MIT
// The transactions list read page by page over a real database file: the
// next page on demand, and a new sale that brings a new first page while
// the rows read further on stay, none twice and none lost; and the rest at
// once for another order or an export.
#include "presentation/transactions/transactions_pages.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "presentation/comandas/comandas_fixture.h"
#include "presentation/transactions/transactions.h"
#include "support/database_rows.h"

namespace tarvex {
namespace {

using Ids = std::vector<std::string>;

Ids idsOf(const std::vector<TransactionItem>& items) {
  Ids ids;
  for (const auto& item : items) ids.push_back(item.sale.id);
  return ids;
}

TEST(TransactionsPagesTest, ReadsOnPageByPageAndANewSaleRenewsOnlyTheFirstPage) {
  testing::ComandasFixture fixture;
  AppDatabase& db = *fixture.database;
  // 120 sales, two of each second, so page ends fall inside a second.
  testing::execOn(db,
                  "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 120) "
                  "INSERT INTO sales (id, total, amount_paid, change, working_turn_id, created_at) "
                  "SELECT 'bulk-' || i, 1.0, 1.0, 0.0, 'turn', 1700000000 + i / 2 FROM n");
  ProviderContainer& container = *fixture.container;
  TransactionsPagesState state;
  int published = 0;
  const Subscription following = container.listen(
      transactionsPagesProvider,
      [&](const TransactionsPagesState& next) {
        state = next;
        ++published;
      },
      {}, true);
  const auto rows = [&] { return state.rows.hasValue() ? idsOf(state.rows.value()) : Ids{}; };
  const auto waitForRows = [&](std::size_t count, const char* what) {
    testing::runUntil([&] { return state.rows.hasValue() && !state.loadingMore && rows().size() == count; },
                      testing::kDefaultTimeout, what);
  };
  auto whole = [&] { return idsOf(testing::runUntilComplete(db.salesDao().getTransactions())); };

  waitForRows(50, "the first page");
  EXPECT_TRUE(state.hasMore);
  const Ids before = whole();
  EXPECT_EQ(rows(), Ids(before.begin(), before.begin() + 50));

  container.read(transactionsPagesProvider.notifier())->loadMore();
  EXPECT_TRUE(state.loadingMore);
  container.read(transactionsPagesProvider.notifier())->loadMore();  // one read at a time
  waitForRows(100, "the second page");
  EXPECT_EQ(rows(), Ids(before.begin(), before.begin() + 100));

  testing::runUntilComplete(db.customUpdate(
      "INSERT INTO sales (id, total, amount_paid, change, working_turn_id, created_at) "
      "VALUES ('new', 1.0, 1.0, 0.0, 'turn', 1800000000)",
      {}, {"sales"}));
  waitForRows(101, "the new sale on top");
  Ids expected{"new"};
  expected.insert(expected.end(), before.begin(), before.begin() + 100);
  EXPECT_EQ(rows(), expected) << "the row pushed off the first page stays, once";
  EXPECT_TRUE(state.hasMore);

  // Every row still to come, asked for while a page is on its way.
  container.read(transactionsPagesProvider.notifier())->loadMore();
  container.read(transactionsPagesProvider.notifier())->loadAll();
  waitForRows(121, "the rest");
  EXPECT_EQ(rows(), whole());
  EXPECT_FALSE(state.hasMore);
  const int settled = published;
  container.read(transactionsPagesProvider.notifier())->loadMore();
  EXPECT_EQ(published, settled) << "nothing after the end";

  container.read(transactionsFilterProvider.notifier())->setSearchQuery("bulk-11");
  testing::runUntil([&] { return state.rows.hasValue() && rows().size() == 11; }, testing::kDefaultTimeout,
                    "the filtered list afresh");
  EXPECT_FALSE(state.hasMore);
}

}  // namespace
}  // namespace tarvex
