// SPDX-License-Identifier: MIT
// The change log: sequence numbers, pages after a position, the last number.
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "data/daos/sync_logs_dao.h"
#include "data/database/app_database.h"
#include "data/database/database_fixture.h"
#include "data/session/database_session.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using testing::runUntilComplete;

// Runs the change log DAO against a database opened for each test, waiting for each future before
// going on, so statements run in the order written. Entries arrive through append, through raw SQL
// for bulk rows, or through the static appendOn and appendAllOn inside a transaction. The tests
// read them back by position and compare the highest stored number with getLastSeq. Numbers come
// from the table itself, so expected ids such as 4 or 104 depend on how many rows the same test
// inserted earlier, removed ones included.
class SyncLogsDaoTest : public ::testing::Test {
 protected:
  SyncLogsDao& logs() { return db->syncLogsDao(); }

  std::int64_t append(std::string entityId = "p1") {
    return runUntilComplete(logs().append("create", std::move(entityId), "product", "insert", "{}"));
  }

  // Entries 1 to n in one statement.
  void fill(int n) {
    // The first SELECT is unconditional and the recursion goes on while i < n, so n = 3 yields 1,
    // 2, 3. A call with 0 would still insert one row.
    runUntilComplete(db->customStatement(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO sync_logs (command_type, entity_type, payload) SELECT 'update', 'product', '{}' FROM n",
        {std::int64_t{n}}));
  }

  // Must stay declared before db: members are built in this order and destroyed in reverse, so the
  // database closes before its fixture goes away.
  testing::DatabaseFixture fixture;
  std::unique_ptr<AppDatabase> db = fixture.open();
};

TEST_F(SyncLogsDaoTest, AnEmptyLogHasSequenceZeroAndNoEntries) {
  // Zero doubles as the position before the first entry, since ids start at 1.
  EXPECT_EQ(runUntilComplete(logs().getLastSeq()), 0);
  EXPECT_TRUE(runUntilComplete(logs().getEntriesSince(0)).empty());
}

TEST_F(SyncLogsDaoTest, AppendStoresTheFieldsWithoutAUserAndAnswersTheSequenceNumber) {
  // Creation times are compared in whole seconds, so both bounds further down admit equality with
  // an entry written in the same second.
  const std::int64_t before = DateTime::now().secondsSinceEpoch();
  EXPECT_EQ(runUntilComplete(logs().append("custom", std::nullopt, "sale", "delete", R"({"a":1})")), 1);
  EXPECT_EQ(runUntilComplete(logs().append("update", "s1", "sale", "update", "{}", "conn-7")), 2);

  const auto entries = runUntilComplete(logs().getEntriesSince(0));
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].commandType, "custom");
  EXPECT_EQ(entries[0].opType, "delete");
  EXPECT_EQ(entries[0].entityType, "sale");
  EXPECT_EQ(entries[0].entityId, std::nullopt);
  EXPECT_EQ(entries[0].payload, R"({"a":1})");
  EXPECT_EQ(entries[0].connectionId, std::nullopt);
  EXPECT_EQ(entries[0].userId, std::nullopt);
  EXPECT_GE(entries[0].createdAt.secondsSinceEpoch(), before);
  EXPECT_LE(entries[1].createdAt.secondsSinceEpoch(), DateTime::now().secondsSinceEpoch());
  EXPECT_EQ(entries[1].entityId, "s1");
  EXPECT_EQ(entries[1].connectionId, "conn-7");
  EXPECT_EQ(entries[1].userId, std::nullopt);
  EXPECT_EQ(runUntilComplete(logs().getLastSeq()), 2);
}

TEST_F(SyncLogsDaoTest, EntriesComeInPagesOf500AfterThePosition) {
  fill(1200);
  struct Case {
    std::int64_t since;
    std::size_t size;
    std::int64_t first;
    std::int64_t last;
  };
  // A page holds ids strictly greater than the position, at most 500 of them: after 1000 only 1001
  // to 1200 are left, so 200 rows.
  for (const Case& c : {Case{0, 500, 1, 500}, Case{500, 500, 501, 1000}, Case{1000, 200, 1001, 1200},
                        Case{1199, 1, 1200, 1200}}) {
    const auto page = runUntilComplete(logs().getEntriesSince(c.since));
    // Stops the test on a wrong size, because front and back on an empty page would be undefined.
    ASSERT_EQ(page.size(), c.size) << "since " << c.since;
    EXPECT_EQ(page.front().id, c.first) << "since " << c.since;
    EXPECT_EQ(page.back().id, c.last) << "since " << c.since;
    for (std::size_t i = 1; i < page.size(); ++i) ASSERT_EQ(page[i].id, page[i - 1].id + 1);
  }
  EXPECT_TRUE(runUntilComplete(logs().getEntriesSince(1200)).empty());
  EXPECT_EQ(runUntilComplete(logs().getLastSeq()), 1200);
}

TEST_F(SyncLogsDaoTest, ARemovedLastNumberIsNeverHandedOutAgain) {
  fill(3);
  runUntilComplete(db->customStatement("DELETE FROM sync_logs WHERE id = 3"));
  // The last number is the highest id still stored, not the counter behind it. It answers 2 here
  // while the next entry gets 4, so a caller must not predict a number by adding one.
  EXPECT_EQ(runUntilComplete(logs().getLastSeq()), 2);
  EXPECT_EQ(append(), 4);
  EXPECT_EQ(runUntilComplete(logs().getLastSeq()), 4);
}

// 100 entries take statements of 64, 32 and 4 rows; a removed last number is
// skipped by all of them.
TEST_F(SyncLogsDaoTest, AJobsEntriesKeepTheirOrderAndTakeConsecutiveNumbers) {
  fill(3);
  runUntilComplete(db->customStatement("DELETE FROM sync_logs WHERE id = 3"));
  std::vector<SyncLogsDao::JobEntry> entries;
  for (int i = 0; i < 100; ++i) {
    // The three remainders vary the columns independently: entry 0 has no id, "product" and
    // "delete", entry 1 has "p1", "saleItem" and "update". A row or column shifted inside a batch
    // would show in the comparison.
    entries.push_back({i % 7 == 0 ? std::nullopt : std::optional<std::string>("p" + std::to_string(i)),
                       i % 2 == 0 ? "product" : "saleItem", i % 3 == 0 ? "delete" : "update",
                       R"({"n":)" + std::to_string(i) + "}"});
  }
  // The job borrows entries by reference, so the vector has to outlive the wait below. The order
  // in which the two pair arguments run is unspecified, which is harmless because the empty list
  // takes no number and answers 0.
  auto job = db->runInTransaction({}, [&entries](DatabaseSession& session) {
    return std::make_pair(SyncLogsDao::appendAllOn(session, "custom", {}, "conn-1"),
                          SyncLogsDao::appendAllOn(session, "custom", entries, "conn-1"));
  });
  const auto [none, first] = runUntilComplete(std::move(job));
  EXPECT_EQ(none, 0);
  EXPECT_EQ(first, 4);

  std::vector<SyncLog> stored = runUntilComplete(logs().getEntriesSince(2));
  ASSERT_EQ(stored.size(), entries.size());
  for (std::size_t i = 0; i < stored.size(); ++i) {
    SCOPED_TRACE(i);
    // The numbers run on across statements: 64 rows take 4 to 67, the next 32 take 68 to 99 and
    // the last 4 take 100 to 103.
    EXPECT_EQ(stored[i].id, first + static_cast<std::int64_t>(i));
    EXPECT_EQ(stored[i].entityId, entries[i].entityId);
    EXPECT_EQ(stored[i].entityType, entries[i].entityType);
    EXPECT_EQ(stored[i].opType, entries[i].opType);
    EXPECT_EQ(stored[i].payload, entries[i].payload);
    EXPECT_EQ(stored[i].commandType, "custom");
    EXPECT_EQ(stored[i].connectionId, "conn-1");
    EXPECT_EQ(stored[i].userId, std::nullopt);
  }
  EXPECT_EQ(append(), 104);
}

TEST_F(SyncLogsDaoTest, AnEntryOfARolledBackJobDisappearsAndItsNumberGoesToTheNextOne) {
  append();
  auto job = db->runInTransaction({}, [](DatabaseSession& session) {
    // Inside the job the entry already has its number. The throw then rolls back the row together
    // with the counter, which is why 2 is free again, unlike the number of an entry deleted after
    // its commit.
    EXPECT_EQ(SyncLogsDao::appendOn(session, "create", "p2", "product", "insert", "{}"), 2);
    throw std::runtime_error("command failed");
  });
  EXPECT_THROW(runUntilComplete(std::move(job)), std::runtime_error);
  EXPECT_EQ(runUntilComplete(logs().getLastSeq()), 1);
  EXPECT_EQ(append("p3"), 2);
  EXPECT_EQ(runUntilComplete(logs().getEntriesSince(1)).at(0).entityId, "p3");
}

}  // namespace
}  // namespace tarvex
