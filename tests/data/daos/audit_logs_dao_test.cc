// SPDX-License-Identifier: MIT
// The audit log: appending, reading back, the filtered newest-first lists and pruning by age.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/daos/audit_logs_dao.h"
#include "data/session/database_session.h"
#include "data/database/app_database.h"
#include "data/database/database_fixture.h"
#include "data/tables/users.h"
#include "support/local_time.h"
#include "support/main_loop_runner.h"
#include "support/row_fields.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using testing::idsOf;
using testing::localTime;
using testing::runUntil;
using testing::runUntilComplete;
using testing::waitForEmission;
using Ids = std::vector<std::string>;

// Tests the audit log from single entries to filtered lists, paging and pruning. Entries written
// through log() get a new id and the current time, while the entry() helper inserts straight into
// the table so that a test can fix both. Lists are compared by their ids, which checks membership
// and order in one step. Newest first is the order throughout, and because times are stored in
// whole seconds, several entries can share one time. SetUp adds the two users that entries refer
// to.
class AuditLogsDaoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    runUntilComplete(db->users().insert(UsersCompanion::insert("Ana", "secret", {.id = std::string("ana")})));
    runUntilComplete(db->users().insert(UsersCompanion::insert("Bruno", "secret", {.id = std::string("bruno")})));
  }

  // Bypasses log(), so id and createdAt are the test's own choice; the filter, order and pruning
  // tests need exact times.
  void entry(std::string id, AuditAction action, std::string entityType, DateTime createdAt,
             std::optional<std::string> details = std::nullopt, std::optional<std::string> userId = std::nullopt) {
    runUntilComplete(db->auditLogs().insert(AuditLogsCompanion::insert(
        action, std::move(entityType),
        {.id = std::move(id), .details = std::move(details), .userId = std::move(userId), .createdAt = createdAt})));
  }

  // Takes the first list that the watch emits and reduces it to ids.
  Ids watched(AuditLogFilter filter) { return idsOf(waitForEmission(logs().watchAllLogs(filter))); }

  AuditLogsDao& logs() { return db->auditLogsDao(); }

  testing::DatabaseFixture fixture;
  std::unique_ptr<AppDatabase> db = fixture.open();
};

TEST_F(AuditLogsDaoTest, AnEntryWithoutUserValuesReadsBackWithNullsUnderItsNewId) {
  // Whole seconds, like the stored column. A reading with a fraction could come out later than the
  // truncated createdAt of an entry written just after it.
  const std::int64_t before = DateTime::now().secondsSinceEpoch();
  const std::string id = runUntilComplete(
      logs().log(AuditAction::delete_, "sale", "s1", "{\"total\":5}", std::nullopt, std::nullopt, std::nullopt));
  const auto stored = runUntilComplete(logs().getById(id));
  // Stops the test if the entry is absent, since the lines below dereference the optional.
  ASSERT_TRUE(stored.has_value());
  EXPECT_EQ(stored->action, AuditAction::delete_);
  EXPECT_EQ(stored->entityType, "sale");
  EXPECT_EQ(stored->entityId, "s1");
  EXPECT_EQ(stored->details, "{\"total\":5}");
  EXPECT_EQ(stored->userId, std::nullopt);
  EXPECT_EQ(stored->userName, std::nullopt);
  EXPECT_EQ(stored->userRole, std::nullopt);
  EXPECT_EQ(stored->reason, std::nullopt);
  EXPECT_GE(stored->createdAt.secondsSinceEpoch(), before);

  // The counterpart with user values filled in, so a column mixed up with its neighbour would show
  // here.
  const std::string second = runUntilComplete(logs().log(AuditAction::login, "auth", std::nullopt, std::nullopt, "ana",
                                                         "Ana", UserRole::cashier, "turno de tarde"));
  EXPECT_NE(second, id);
  const auto withUser = runUntilComplete(logs().getById(second)).value();
  EXPECT_EQ(withUser.userId, "ana");
  EXPECT_EQ(withUser.userName, "Ana");
  EXPECT_EQ(withUser.userRole, UserRole::cashier);
  EXPECT_EQ(withUser.reason, "turno de tarde");
  EXPECT_EQ(runUntilComplete(logs().getById("missing")), std::nullopt);
}

TEST_F(AuditLogsDaoTest, ListsAreNewestFirstAndCutAtTheirLimit) {
  const DateTime start = localTime(2024, 3, 1, 9, 0);
  // One entry per second, five more than the default limit of 100. The newest is e104 and the list
  // ends at e5, with e0 to e4 cut off. Even numbers belong to ana and odd ones to bruno.
  for (int i = 0; i < 105; ++i) {
    entry("e" + std::to_string(i), AuditAction::update, "product",
          DateTime::fromSeconds(start.secondsSinceEpoch() + i), std::nullopt, i % 2 == 0 ? "ana" : "bruno");
  }
  const Ids newest = watched({});
  ASSERT_EQ(newest.size(), 100u);
  EXPECT_EQ(newest.front(), "e104");
  EXPECT_EQ(newest.back(), "e5");
  EXPECT_EQ(idsOf(runUntilComplete(logs().getAllLogs())), newest);
  EXPECT_EQ(idsOf(runUntilComplete(logs().getAllLogs(2))), (Ids{"e104", "e103"}));
  // The limit counts bruno's entries after the user filter: his newest three are the odd numbers
  // from 103 down.
  EXPECT_EQ(idsOf(runUntilComplete(logs().getLogsByUser("bruno", 3))), (Ids{"e103", "e101", "e99"}));
  // A limit of zero means an empty list, not an unlimited one.
  EXPECT_EQ(watched({.limit = 0}), Ids{});
}

TEST_F(AuditLogsDaoTest, PagedNewestReadCrossesPagesInsideOneSecond) {
  // Seven entries, five of them in one second, inserted out of id order.
  const DateTime second = localTime(2024, 3, 1, 9, 0);
  for (const char* id : {"c", "a", "e", "b", "d"}) entry(id, AuditAction::update, "product", second);
  entry("older", AuditAction::update, "product", localTime(2024, 3, 1, 8, 0));
  entry("newer", AuditAction::update, "product", localTime(2024, 3, 1, 10, 0));
  // Entries of the same second are ordered by id, descending. Without such a tie-break a page
  // boundary inside that second could repeat or skip entries.
  const Ids all{"newer", "e", "d", "c", "b", "a", "older"};

  // Keeps the size of each page beside the ids, so that both the joined result and the way it was
  // split can be checked.
  struct Read {
    Ids ids;
    std::vector<std::size_t> pageSizes;
  };
  const auto paged = [&](int limit, int pageSize) {
    // The pages arrive through a callback while the session is open; they are gathered in a local
    // and returned as the result of the job.
    return runUntilComplete(db->run({}, [limit, pageSize](DatabaseSession& session) {
      Read read;
      AuditLogsDao::forEachNewestPageOn(session, limit, pageSize, [&](const std::vector<AuditLog>& page) {
        read.pageSizes.push_back(page.size());
        for (const AuditLog& entry : page) read.ids.push_back(entry.id);
      });
      return read;
    }));
  };
  // Sizes 1, 2 and 3 split the five entries that share a second, 7 fits the table exactly and 1000
  // exceeds it. The joined ids must not depend on the page size.
  for (const int pageSize : {1, 2, 3, 7, 1000}) {
    for (const int limit : {0, 1, 4, 7, 100}) {
      const Read read = paged(limit, pageSize);
      // The limit is capped at the seven existing entries: 4 expects newer, e, d, c, and 100
      // expects all seven.
      const Ids expected(all.begin(), all.begin() + std::min<std::size_t>(limit, all.size()));
      EXPECT_EQ(read.ids, expected) << "page " << pageSize << ", limit " << limit;
      for (const std::size_t size : read.pageSizes) EXPECT_LE(size, static_cast<std::size_t>(pageSize));
    }
  }
  // Full pages come first and the last one holds the remainder: 7 = 3 + 3 + 1.
  EXPECT_EQ(paged(7, 3).pageSizes, (std::vector<std::size_t>{3, 3, 1}));
  // A page of zero entries could never advance, so the size is refused.
  EXPECT_THROW(paged(7, 0), std::invalid_argument);
}

TEST_F(AuditLogsDaoTest, TheWatchedListAppliesEachGivenFilter) {
  // The entries sit right at the edges of this day: "before" is one second ahead of its midnight,
  // "lastSecond" is its final second and "after" is the next midnight.
  const DateTime day = localTime(2024, 3, 5, 0, 0);
  const DateTime endOfDay = localTime(2024, 3, 5, 23, 59, 59);
  entry("before", AuditAction::sale, "sale", localTime(2024, 3, 4, 23, 59, 59), "Venta 1", "ana");
  entry("morning", AuditAction::sale, "sale", localTime(2024, 3, 5, 8, 0), "Venta 2", "bruno");
  entry("noonLogin", AuditAction::login, "auth", localTime(2024, 3, 5, 12, 0), std::nullopt, "ana");
  entry("lastSecond", AuditAction::sale, "sale", endOfDay, "Ajuste 100% manual", "ana");
  entry("after", AuditAction::sale, "payrollRun", localTime(2024, 3, 6, 0, 0), "Pago", "bruno");

  struct Case {
    const char* what;
    AuditLogFilter filter;
    Ids expected;
  };
  // Each filter narrows the list further. For one day with the sale action, "before" and "after"
  // fall outside the dates and "noonLogin" has another action, which leaves lastSecond and
  // morning. As SQL LIKE patterns, V%2 would match "Venta 2" and v_nta 1 would match "Venta 1", so
  // their empty results show that both signs are taken literally.
  const Case cases[] = {
      {"end date includes its own second", {.endDate = endOfDay}, {"lastSecond", "noonLogin", "morning", "before"}},
      {"one day and an action",
       {.action = AuditAction::sale, .startDate = day, .endDate = endOfDay},
       {"lastSecond", "morning"}},
      {"user", {.userId = std::string("bruno")}, {"after", "morning"}},
      {"search in entity type, any case", {.searchQuery = std::string("PAYROLL")}, {"after"}},
      {"search in details", {.searchQuery = std::string("venta")}, {"morning", "before"}},
      {"empty search applies nothing", {.searchQuery = std::string()}, {"after", "lastSecond", "noonLogin", "morning", "before"}},
      {"a percent sign is only itself", {.searchQuery = std::string("V%2")}, {}},
      {"an underscore is only itself", {.searchQuery = std::string("v_nta 1")}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(watched(c.filter), c.expected) << c.what;
}

TEST_F(AuditLogsDaoTest, TheWatchedListFollowsNewEntries) {
  std::vector<Ids> seen;
  auto subscription = logs().watchAllLogs({}).listen([&](const std::vector<AuditLog>& list) { seen.push_back(idsOf(list)); });
  // The first, empty list must arrive before the entry is logged; otherwise the two states could
  // not be told apart in seen.
  runUntil([&] { return seen.size() == 1; }, 5s, "no first list");
  EXPECT_TRUE(seen[0].empty());
  const std::string id =
      runUntilComplete(logs().log(AuditAction::printTicket, "sale", "s1", std::nullopt, std::nullopt, std::nullopt,
                                  std::nullopt));
  runUntil([&] { return seen.size() == 2; }, 5s, "no list after the entry");
  EXPECT_EQ(seen[1], Ids{id});
}

TEST_F(AuditLogsDaoTest, PruningDeletesOnlyEntriesStrictlyBeforeTheCutoff) {
  const DateTime cutoff = localTime(2024, 1, 10, 12, 0);
  // One second before the cutoff is the closest time that must still be deleted.
  entry("old", AuditAction::logout, "auth", DateTime::fromSeconds(cutoff.secondsSinceEpoch() - 1));
  entry("older", AuditAction::logout, "auth", localTime(2023, 12, 1, 8, 0));
  entry("atCutoff", AuditAction::logout, "auth", cutoff);
  entry("newer", AuditAction::logout, "auth", localTime(2024, 2, 1, 8, 0));
  // A fraction of a second past the cutoff second still compares as that second.
  EXPECT_EQ(runUntilComplete(logs().deleteOldLogs(DateTime::fromMicroseconds(cutoff.microsecondsSinceEpoch() + 500000))), 2);
  EXPECT_EQ(idsOf(runUntilComplete(logs().getAllLogs())), (Ids{"newer", "atCutoff"}));
  // The entry at the cutoff survives a second pruning with the exact cutoff, because an equal time
  // is not before it.
  EXPECT_EQ(runUntilComplete(logs().deleteOldLogs(cutoff)), 0);
}

}  // namespace
}  // namespace tarvex
