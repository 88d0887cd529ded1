// SPDX-License-Identifier: MIT
// The audit log as the viewer and the export read it, over a real database
// file: the 100 newest, the filters, and a search text taken literally.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "repositories/audit_log/audit_log_repository_provider.h"
#include "repositories/audit_log/local_audit_log_repository.h"
#include "repositories/support/repository_fixture.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using testing::runUntilComplete;

// Reads the audit log through the repository after writing entries straight into its table, each
// with a chosen time. One-off reads use getAll, and filtered ones take the first emission of a
// watched query. Results come newest first, so the expected id lists check the selection and the
// order together. The constructor adds two users, and each entry is written under one of them.
class AuditLogRepositoryTest : public ::testing::Test {
 protected:
  AuditLogRepositoryTest() {
    f.addUser("u1", UserRole::cashier);
    f.addUser("u2", UserRole::manager);
  }

  void add(const std::string& id, AuditAction action, const std::string& entityType, const std::string& details,
           std::int64_t createdAt, const std::string& userId = "u1") {
    runUntilComplete(f.db().auditLogs().insert(AuditLogsCompanion::insert(
        action, entityType,
        {.id = id, .details = details, .userId = userId, .createdAt = DateTime::fromSeconds(createdAt)})));
  }
  std::vector<std::string> idsOf(AuditLogSearch search) {
    std::vector<std::string> ids;
    // Waits for the first list of the stream and drops the stream afterwards, so later writes do
    // not change the result.
    for (const AuditLog& log : testing::waitForEmission(repository->watchAllLogs(std::move(search)))) ids.push_back(log.id);
    return ids;
  }

  testing::RepositoryFixture f;
  // Declared after the fixture because its initializer reads from it; members are also destroyed
  // in reverse, so the repository goes first.
  std::shared_ptr<AuditLogRepository> repository = f.read(auditLogRepositoryProvider);
};

TEST_F(AuditLogRepositoryTest, ReadsAreTheHundredNewest) {
  EXPECT_NE(std::dynamic_pointer_cast<LocalAuditLogRepository>(repository), nullptr);
  // One entry per second, 105 in all. The limit of 100 drops the five oldest, l0 to l4, so the
  // list runs from l104 down to l5.
  for (int i = 0; i < 105; ++i) add("l" + std::to_string(i), AuditAction::create, "product", "x", 1'700'000'000 + i);
  const std::vector<AuditLog> all = runUntilComplete(repository->getAll());
  ASSERT_EQ(all.size(), 100u);
  EXPECT_EQ(all.front().id, "l104");
  EXPECT_EQ(all.back().id, "l5");
  // A search without filters is held to the same limit as getAll.
  EXPECT_EQ(idsOf({}).size(), 100u);
}

TEST_F(AuditLogRepositoryTest, FiltersApplyOnlyWhenGivenAndTheSearchIsLiteral) {
  add("a", AuditAction::create, "product", "Descuento 50% aplicado", 1'700'000'000, "u1");
  add("b", AuditAction::return_, "saleReturn", "Descuento 500 aplicado", 1'700'000'100, "u2");
  add("c", AuditAction::update, "user_area", "Áreas: bar", 1'700'000'200, "u1");
  add("d", AuditAction::update, "userXarea", "nada", 1'700'000'300, "u2");
  struct Case {
    const char* what;
    AuditLogSearch search;
    std::vector<std::string> ids;
  };
  // Each entry is 100 seconds newer than the one before, hence d, c, b, a. As a LIKE wildcard, the
  // percent sign would let "50%" match "500" in b, and the underscore would let "user_area" match
  // userXarea in d. The bounds fall exactly on b and c and keep both. Updates are c and d, entries
  // of u1 are a and c, so the two filters together leave c.
  const std::vector<Case> cases = {
      {"no filter", {}, {"d", "c", "b", "a"}},
      {"percent is itself", {.searchQuery = "50%"}, {"a"}},
      {"underscore is itself", {.searchQuery = "user_area"}, {"c"}},
      {"ASCII case folds", {.searchQuery = "DESCUENTO"}, {"b", "a"}},
      {"entity type too", {.searchQuery = "Return"}, {"b"}},
      {"stored member name", {.action = AuditAction::return_}, {"b"}},
      {"user", {.userId = "u2"}, {"d", "b"}},
      {"inclusive bounds",
       {.endDate = DateTime::fromSeconds(1'700'000'200), .startDate = DateTime::fromSeconds(1'700'000'100)},
       {"c", "b"}},
      {"joined with and", {.action = AuditAction::update, .userId = "u1"}, {"c"}},
  };
  for (const Case& c : cases) EXPECT_EQ(idsOf(c.search), c.ids) << c.what;
}

TEST_F(AuditLogRepositoryTest, ANewEntryShowsAtTheTop) {
  add("a", AuditAction::create, "product", "x", 1'700'000'000);
  std::vector<std::vector<AuditLog>> seen;
  Subscription watching = repository->watchAllLogs({}).listen([&](const std::vector<AuditLog>& v) { seen.push_back(v); });
  // The first list must be in before the next entry is written; otherwise a single emission could
  // cover both and the wait for a second would run out.
  testing::runUntil([&] { return seen.size() == 1; }, testing::kDefaultTimeout, "the first log");
  add("b", AuditAction::login, "user", "y", 1'700'000'100);
  testing::runUntil([&] { return seen.size() == 2; }, testing::kDefaultTimeout, "the log after an entry");
  EXPECT_EQ(seen[1].at(0).id, "b");
}

}  // namespace
}  // namespace tarvex
