// SPDX-License-Identifier: MIT
// The audit log in client mode: the server's log, filtered and limited by
// the server, and an entry this terminal hands over shows up in it.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "network/providers/command_gateway_provider.h"
#include "network/sync/command.h"
#include "repositories/audit_log/audit_log_repository_provider.h"
#include "repositories/audit_log/remote_audit_log_repository.h"
#include "repositories/support/remote_shop_fixture.h"

namespace tarvex {
namespace {

using testing::runUntilComplete;

// Checks that a client terminal reads the server's audit log and not its own replica. Entries are
// written into the server's database at times counted from this base, then read through the
// client's repository as a whole, page by page or as a watched search. The last test goes the
// other way: the terminal sends an entry as a command, and its own watched search must then show
// it.
constexpr std::int64_t kAt = 1'700'000'000;

std::vector<std::string> idsOf(const std::vector<AuditLog>& logs) {
  std::vector<std::string> ids;
  for (const AuditLog& log : logs) ids.push_back(log.id);
  return ids;
}

class RemoteAuditLogRepositoryTest : public testing::RemoteShopFixture {
 protected:
  // Asks for the repository on each call, so a test does not have to hold it.
  std::shared_ptr<AuditLogRepository> logs() { return repository(auditLogRepositoryProvider); }

  /// An entry written on the server alone (the client's replica never saw it).
  void addOnServer(const std::string& id, AuditAction action, const std::string& entityType,
                   const std::string& details, std::int64_t createdAt, const std::string& userId = "u-ana") {
    runUntilComplete(database->auditLogs().insert(AuditLogsCompanion::insert(
        action, entityType,
        {.id = id, .details = details, .userId = userId, .createdAt = DateTime::fromSeconds(createdAt)})));
  }
};

TEST_F(RemoteAuditLogRepositoryTest, ReadsAreTheHundredNewestOfTheServer) {
  ASSERT_NE(std::dynamic_pointer_cast<RemoteAuditLogRepository>(logs()), nullptr);
  // The server's log may already hold entries, so only as many are added as bring the total to
  // 105, five above the limit.
  const std::int64_t before = count("audit_logs");
  for (int i = 0; i < 105 - before; ++i) addOnServer("l" + std::to_string(i), AuditAction::create, "product", "x", kAt + i);
  // The terminal's replica lacks l0, so entries written this way can only reach the reads below
  // from the server.
  EXPECT_EQ(terminal->text("SELECT COUNT(*) FROM audit_logs WHERE id = 'l0'"), "0");

  const std::vector<AuditLog> all = runUntilComplete(logs()->getAll());
  ASSERT_EQ(all.size(), 100u);
  EXPECT_GE(all.front().createdAt, all.back().createdAt);
  auto watched = record(logs()->watchAllLogs({}));
  EXPECT_EQ(awaitValue(watched).size(), 100u);
}

TEST_F(RemoteAuditLogRepositoryTest, PagesGoThroughTheServersWholeLogPastTheHundredNewest) {
  const std::int64_t before = count("audit_logs");
  // Two entries to a second, so pages end inside a second.
  for (int i = 0; i < 230; ++i) addOnServer("p" + std::to_string(i), AuditAction::create, "product", "x", kAt + i / 2);
  std::vector<AuditLog> all;
  std::optional<AuditLogPageStart> after;
  // The fixed bound ends the loop even if the start of a page never moved on. With 230 entries and
  // none before them, the pages hold 100, 100 and 30, and the short one breaks out.
  for (int pages = 0; pages < 10; ++pages) {
    const std::vector<AuditLog> page = runUntilComplete(logs()->getPage(after, 100));
    all.insert(all.end(), page.begin(), page.end());
    if (page.size() < 100) break;
    // The next page starts from the time and the id together. Time alone cannot separate two
    // entries of the same second, such as p228 and p229, both at kAt + 114.
    after = AuditLogPageStart{page.back().createdAt, page.back().id};
  }
  ASSERT_EQ(static_cast<std::int64_t>(all.size()), 230 + before);
  // The set drops repeated ids. As the total was matched just before, equal sizes mean that no
  // entry came twice in place of another.
  std::set<std::string> ids;
  for (const AuditLog& log : all) ids.insert(log.id);
  EXPECT_EQ(ids.size(), all.size()) << "no entry on two pages";
  EXPECT_EQ(all.front().id, "p229");
}

TEST_F(RemoteAuditLogRepositoryTest, EachFilterIsAppliedByTheServer) {
  // The second user has to exist before entries are written under that id.
  addUser("u-luis", "luis", "clave", UserRole::cashier);
  addOnServer("a", AuditAction::create, "product", "Café nuevo", kAt, "u-ana");
  addOnServer("b", AuditAction::return_, "saleReturn", "Devolución de 2", kAt + 100, "u-luis");
  addOnServer("c", AuditAction::update, "product", "Precio del té", kAt + 200, "u-luis");
  struct Case {
    const char* name;
    AuditLogSearch search;
    std::vector<std::string> ids;
  };
  // The entries lie at kAt, kAt + 100 and kAt + 200. With both bounds at kAt + 100 exactly b
  // remains, so each bound includes its own second. The lowercase "café" finds "Café nuevo"
  // because the case of ASCII letters is ignored.
  const std::vector<Case> cases = {
      {"a return", {.action = AuditAction::return_}, {"b"}},
      {"an update", {.action = AuditAction::update}, {"c"}},
      {"one user", {.userId = std::string("u-luis")}, {"c", "b"}},
      {"details text", {.searchQuery = "café"}, {"a"}},
      {"entity type text", {.searchQuery = "saleReturn"}, {"b"}},
      {"inclusive range", {.endDate = DateTime::fromSeconds(kAt + 100), .startDate = DateTime::fromSeconds(kAt + 100)}, {"b"}},
      {"until the first", {.endDate = DateTime::fromSeconds(kAt)}, {"a"}},
  };
  for (const Case& c : cases) {
    auto lists = record(logs()->watchAllLogs(c.search));
    EXPECT_EQ(idsOf(awaitValue(lists)), c.ids) << c.name;
  }
}

TEST_F(RemoteAuditLogRepositoryTest, AnEntryThisTerminalHandsOverShowsInTheWatchedLog) {
  // The watch starts before the entry exists, and its first value is empty, so the second value
  // can only come from the command sent below.
  auto found = record(logs()->watchAllLogs({.searchQuery = "Cierre de caja"}));
  EXPECT_TRUE(awaitValue(found).empty());

  // What the write interceptor of a client sends before each change.
  const AuditLog entry{.id = "log-1", .action = AuditAction::closeWorkingTurn, .entityType = "workingTurn",
                       .details = std::string("Cierre de caja"), .createdAt = DateTime::now()};
  // Taken from the terminal's container, so the command travels the way a client's own commands
  // do.
  auto gateway = terminal->container->read(commandGatewayProvider);
  // The entry is sent without a user id, which the last check relies on.
  const CommandResult sent = runUntilComplete(gateway->sendCommand(Command::create(entry.toJson(), "auditLog")));
  ASSERT_TRUE(sent.success) << sent.errorMessage.value_or("");

  rerunLiveQueries();
  // From here on this name hides the fixture's logs() in the rest of the test.
  const std::vector<AuditLog>& logs = awaitValue(found, 2);
  ASSERT_EQ(idsOf(logs), std::vector<std::string>{"log-1"});
  EXPECT_EQ(logs.front().action, AuditAction::closeWorkingTurn);
  EXPECT_EQ(logs.front().userId, "u-ana");  // stamped by the server with the signed-in user
}

}  // namespace
}  // namespace tarvex
