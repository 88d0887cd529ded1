// SPDX-License-Identifier: MIT
// Pay is an administrator's, over the wire: a session of any other role,
// the management module's included, gets no payroll row of anybody from a
// live query, a change event, a delta or a snapshot, nor an audit entry about
// them; an administrator's session gets them all, until the administrator's
// role changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "network/server/support/sync_server_fixture.h"

namespace tarvex {
namespace {

using testing::TestSyncSocket;

const std::vector<std::string> kPayrollQueries{"watchAll:payrollConfig", "watchAll:payrollRun",
                                               "watchAll:payrollItem", "getById:payrollRun"};

bool isPayroll(const Json& entityType) {
  return entityType == "payrollConfig" || entityType == "payrollRun" || entityType == "payrollItem";
}

Json plainCommand(const std::string& id, const std::string& type, const std::string& entityType,
                  const std::string& entityId, Json data) {
  return Json{{"id", id},         {"type", type},           {"entityType", entityType},
              {"entityId", entityId}, {"data", std::move(data)}, {"customAction", nullptr},
              {"timestamp", DateTime::now().toIso8601()}};
}

/// The entity types of the change events among `messages`.
std::vector<std::string> changedTypes(const std::vector<Json>& messages) {
  std::vector<std::string> types;
  for (const Json& message : messages) {
    if (message["type"] == "changeEvent") types.push_back(message["entityType"].get<std::string>());
  }
  return types;
}

class WebSocketServerPayrollRightsTest : public testing::SyncServerFixture {
 protected:
  struct Staff {
    std::string name;
    UserRole role;
  };
  // The manager holds the management module, under which the payroll screen is kept.
  const std::vector<Staff> staff{{"gerente", UserRole::manager},
                                 {"caja", UserRole::cashier},
                                 {"mesero", UserRole::waiter},
                                 {"cocina", UserRole::areaWorker}};

  void SetUp() override {
    startServer();
    addUser("u-ana", "ana", "secret");
    for (const Staff& member : staff) addUser("u-" + member.name, member.name, "secret", member.role);
    exec("INSERT INTO permissions (id, user_id, module) VALUES ('pm1', 'u-gerente', 'management')");
    // The cashier's pay, and a run of the manager's own.
    exec("INSERT INTO employee_payroll_config (id, user_id, pay_period, fixed_amount) VALUES "
         "('pc1', 'u-caja', 'monthly', 900)");
    exec("INSERT INTO payroll_runs (id, user_id, period_start, period_end, status) VALUES "
         "('pr1', 'u-caja', 1600000000, 1602592000, 'paid'), ('pr2', 'u-gerente', 1600000000, 1602592000, 'draft')");
    exec("INSERT INTO payroll_items (id, run_id, concept, amount) VALUES ('pi1', 'pr1', 'fixedSalary', 900)");
  }

  void exec(const std::string& sql) { testing::runUntilComplete(database->customStatement(sql)); }


  static Json watch(TestSyncSocket& socket, const std::string& queryType) {
    socket.sendMessage("watchQueryRequest",
                       Json{{"payload", Json{{"queryId", queryType}, {"queryType", queryType},
                                             {"params", Json{{"id", "pr1"}}}}}});
    for (;;) {
      Json message = socket.next();
      if (message["type"] != "changeEvent") return message;
    }
  }

  /// An administrator's write; the entity types of the change events the
  /// administrator got before its result.
  static std::vector<std::string> adminWrite(TestSyncSocket& admin, const Json& command) {
    admin.sendMessage("command", Json{{"command", command}});
    std::vector<Json> before;
    const Json result = admin.nextOfType("commandResult", &before)["commandResult"];
    EXPECT_EQ(result["success"], true) << result.dump();
    return changedTypes(before);
  }

  static std::vector<Json> deltaEntries(TestSyncSocket& socket) {
    socket.sendMessage("deltaRequest", Json{{"seq", 0}});
    return socket.nextOfType("deltaResponse")["payload"]["entries"].get<std::vector<Json>>();
  }

  /// The snapshot's table keys with their rows.
  static std::vector<Json> snapshotChunks(TestSyncSocket& socket) {
    socket.sendMessage("snapshotRequest");
    std::vector<Json> chunks;
    socket.nextOfType("snapshotEnd", &chunks);
    return chunks;
  }
};

TEST_F(WebSocketServerPayrollRightsTest, LiveQueriesOfPayAnswerAnAdministratorOnly) {
  TestSyncSocket& admin = signedIn("ana");
  for (const std::string& query : kPayrollQueries) {
    SCOPED_TRACE(query);
    const Json answer = watch(admin, query);
    ASSERT_EQ(answer["type"], "queryUpdate") << answer.dump();
    EXPECT_FALSE(answer["payload"]["rows"].empty());
  }
  for (const Staff& member : staff) {
    TestSyncSocket& socket = signedIn(member.name);
    for (const std::string& query : kPayrollQueries) {
      SCOPED_TRACE(member.name + " " + query);
      const Json answer = watch(socket, query);
      EXPECT_EQ(answer["type"], "error") << answer.dump();
      EXPECT_EQ(answer["payload"]["queryId"], query);
      EXPECT_EQ(answer["errorMessage"], "Query error: Exception: Sin permiso para esta operación");
      EXPECT_FALSE(answer.contains("payload") && answer["payload"].contains("rows"));
    }
  }
}

TEST_F(WebSocketServerPayrollRightsTest, PayrollChangesDeltasAndSnapshotsLeaveOutEveryoneButAnAdministrator) {
  TestSyncSocket& admin = signedIn("ana");
  std::vector<TestSyncSocket*> others;
  for (const Staff& member : staff) others.push_back(&signedIn(member.name));

  const std::vector<Json> writes{
      plainCommand("cmd_run", "create", "payrollRun", "pr3",
                   Json{{"id", "pr3"}, {"userId", "u-caja"}, {"periodStart", "2026-01-01T00:00:00"},
                        {"periodEnd", "2026-01-31T00:00:00"}, {"status", "draft"}}),
      plainCommand("cmd_line", "create", "payrollItem", "pi2",
                   Json{{"id", "pi2"}, {"runId", "pr3"}, {"concept", "bonus"}, {"amount", 120.0}}),
      plainCommand("cmd_config", "update", "payrollConfig", "pc1",
                   Json{{"id", "pc1"}, {"userId", "u-caja"}, {"fixedAmount", 950.0}}),
  };
  for (const Json& write : writes) {
    const std::vector<std::string> seen = adminWrite(admin, write);
    EXPECT_NE(std::find(seen.begin(), seen.end(), write["entityType"].get<std::string>()), seen.end()) << write.dump();
  }
  // Something everyone may see goes to everyone meanwhile.
  adminWrite(admin, plainCommand("cmd_tax", "create", "tax", "tx1", Json{{"id", "tx1"}, {"name", "IVA"}, {"rate", 16.0}}));

  for (std::size_t i = 0; i < others.size(); ++i) {
    SCOPED_TRACE(staff[i].name);
    const std::vector<std::string> types = changedTypes(others[i]->takeUntilPong());
    EXPECT_NE(std::find(types.begin(), types.end(), "tax"), types.end());
    EXPECT_TRUE(std::none_of(types.begin(), types.end(), [](const std::string& t) { return isPayroll(t); }));

    const std::vector<Json> entries = deltaEntries(*others[i]);
    EXPECT_FALSE(entries.empty());
    EXPECT_TRUE(std::none_of(entries.begin(), entries.end(), [](const Json& e) { return isPayroll(e["entityType"]); }));

    for (const Json& chunk : snapshotChunks(*others[i])) {
      EXPECT_FALSE(isPayroll(chunk["entityType"]));
      EXPECT_EQ(chunk["entityType"].get<std::string>().find("ayroll"), std::string::npos) << chunk["entityType"];
    }
  }
  const std::vector<Json> adminEntries = deltaEntries(admin);
  EXPECT_EQ(std::count_if(adminEntries.begin(), adminEntries.end(), [](const Json& e) { return isPayroll(e["entityType"]); }),
            3);
}

std::string payrollTestQueryIdOf(const Json& message) {
  const auto payload = message.find("payload");
  if (payload == message.end() || !payload->is_object()) return {};
  return payload->value("queryId", "");
}

/// Takes messages until a result of the live query `queryId` (whole or a
/// difference) comes; every message taken goes to `seen`.
Json nextPayrollTestResultOf(TestSyncSocket& socket, const std::string& queryId, std::vector<Json>& seen) {
  for (;;) {
    Json message = socket.next();
    seen.push_back(message);
    if ((message["type"] == "queryUpdate" || message["type"] == "queryDeltaUpdate") && payrollTestQueryIdOf(message) == queryId)
      return message;
  }
}

/// Whether the message carries anything about pay: a payroll row or audit
/// entry as a change event, or a live-query result holding one.
bool carriesPay(const Json& message) {
  if (message["type"] == "changeEvent") {
    const Json& data = message["payload"]["data"];
    return isPayroll(message["entityType"]) || (data.is_object() && isPayroll(data.value("entityType", "")));
  }
  return payrollTestQueryIdOf(message) == "watchAll:payrollRun" || message.dump().find("payroll") != std::string::npos;
}

// An administrator watching pay and the audit log is made each of the five
// roles while the session is open. From the commit on, a role that may not
// see pay gets its payroll query ended with the refusal and not one more
// row, event or audit entry about pay, and its audit log again without them.
TEST_F(WebSocketServerPayrollRightsTest, ARoleChangeReJudgesTheLiveQueriesOfTheUsersSessionsAtOnce) {
  TestSyncSocket& admin = signedIn("ana");
  ASSERT_EQ(watch(admin, "watchAll:payrollRun")["type"], "queryUpdate");
  const std::vector<UserRole> roles{UserRole::admin, UserRole::manager, UserRole::cashier, UserRole::waiter,
                                    UserRole::areaWorker};
  for (std::size_t i = 0; i < roles.size(); ++i) {
    const std::string role(enumName(roles[i]));
    SCOPED_TRACE(role);
    const bool seesPay = roles[i] == UserRole::admin;
    const std::string name = "jefe" + std::to_string(i);
    const std::string n = std::to_string(i);
    addUser("u-" + name, name, "secret");
    TestSyncSocket& watcher = signedIn(name);
    ASSERT_EQ(watch(watcher, "watchAll:payrollRun")["type"], "queryUpdate");
    watcher.sendMessage("watchQueryRequest",
                        Json{{"payload", Json{{"queryId", "log"}, {"queryType", "watchAll:auditLog"}}}});
    std::vector<Json> seen;
    nextPayrollTestResultOf(watcher, "log", seen);

    adminWrite(admin, plainCommand("cmd_role" + n, "update", "user", "u-" + name,
                                   Json{{"id", "u-" + name}, {"name", name}, {"role", role}, {"auditReason", "cambio"}}));
    seen.clear();
    if (seesPay) {
      seen = watcher.takeUntilPong();
      EXPECT_TRUE(std::none_of(seen.begin(), seen.end(), [](const Json& m) { return m["type"] == "error"; }));
    } else {
      // The refusal comes with the commit's events; the audit log, whole, after it.
      Json ended;
      while (ended.is_null()) {
        Json message = watcher.next();
        if (message["type"] == "error" && payrollTestQueryIdOf(message) == "watchAll:payrollRun") ended = message;
        EXPECT_FALSE(payrollTestQueryIdOf(message) == "watchAll:payrollRun" && message["type"] != "error")
            << message.dump();
      }
      EXPECT_EQ(ended["errorMessage"], "Query error: Exception: Sin permiso para esta operación");
      Json renewed;
      do renewed = nextPayrollTestResultOf(watcher, "log", seen);
      while (renewed["type"] != "queryUpdate");
      seen.clear();
    }

    // A new run, and a tax that everyone's audit log shows.
    adminWrite(admin, plainCommand("cmd_run" + n, "create", "payrollRun", "pr-" + name,
                                   Json{{"id", "pr-" + name}, {"userId", "u-caja"},
                                        {"periodStart", "2026-02-01T00:00:00"}, {"periodEnd", "2026-02-28T00:00:00"}}));
    adminWrite(admin, plainCommand("cmd_tax" + n, "create", "tax", "tx" + n,
                                   Json{{"id", "tx" + n}, {"name", "IVA " + n}, {"rate", 16.0}}));
    clock->advance(std::chrono::milliseconds(150));  // the live queries' re-run
    std::vector<Json> adminSeen;
    nextPayrollTestResultOf(admin, "watchAll:payrollRun", adminSeen);  // the pay's re-run has been sent to its watchers
    nextPayrollTestResultOf(watcher, "log", seen);
    for (Json& message : watcher.takeUntilPong()) seen.push_back(std::move(message));
    if (seesPay) {
      EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](const Json& m) {
        return payrollTestQueryIdOf(m) == "watchAll:payrollRun" && m.dump().find("pr-jefe0") != std::string::npos;
      }));
    } else {
      for (const Json& message : seen) EXPECT_FALSE(carriesPay(message)) << message.dump();
      EXPECT_EQ(watch(watcher, "watchAll:payrollRun")["type"], "error");
    }
  }
}

// The audit entry of a payroll write follows pay: its change event, its
// change-log row and its place in the audit log's live queries reach only an
// administrator, and the network snapshot carries it to nobody.
TEST_F(WebSocketServerPayrollRightsTest, TheAuditEntryOfAPayrollWriteGoesOnlyWherePayGoes) {
  TestSyncSocket& admin = signedIn("ana");
  // Another session of the administrator looks on.
  std::vector<std::pair<std::string, TestSyncSocket*>> sessions{{"ana", &signedIn("ana")}};
  for (const Staff& member : staff) sessions.emplace_back(member.name, &signedIn(member.name));
  for (auto& [name, socket] : sessions) {
    socket->sendMessage("watchQueryRequest",
                        Json{{"payload", Json{{"queryId", "log"}, {"queryType", "watchAll:auditLog"}}}});
    std::vector<Json> first;
    nextPayrollTestResultOf(*socket, "log", first);
  }
  adminWrite(admin, plainCommand("cmd_run", "create", "payrollRun", "pr3",
                                 Json{{"id", "pr3"}, {"userId", "u-caja"}, {"periodStart", "2026-01-01T00:00:00"},
                                      {"periodEnd", "2026-01-31T00:00:00"}}));
  // Something every audit log shows, after it.
  adminWrite(admin, plainCommand("cmd_tax", "create", "tax", "tx1", Json{{"id", "tx1"}, {"name", "IVA"}, {"rate", 16.0}}));
  clock->advance(std::chrono::milliseconds(150));
  const auto payrollEntry = [](const Json& entry) { return entry.is_object() && isPayroll(entry.value("entityType", "")); };

  for (auto& [name, socket] : sessions) {
    SCOPED_TRACE(name);
    const bool seesPay = name == "ana";
    std::vector<Json> seen;
    nextPayrollTestResultOf(*socket, "log", seen);
    for (Json& message : socket->takeUntilPong()) seen.push_back(std::move(message));
    int auditEvents = 0;
    int auditRows = 0;
    for (const Json& message : seen) {
      if (message["type"] == "changeEvent" && message["entityType"] == "auditLog" &&
          payrollEntry(message["payload"]["data"]))
        ++auditEvents;
      if (payrollTestQueryIdOf(message) != "log") continue;
      for (const char* list : {"rows", "added", "updated"}) {
        if (!message["payload"].contains(list)) continue;
        const Json& rows = message["payload"][list];
        auditRows += static_cast<int>(std::count_if(rows.begin(), rows.end(), payrollEntry));
      }
    }
    EXPECT_EQ(auditEvents, seesPay ? 1 : 0);
    EXPECT_EQ(auditRows, seesPay ? 1 : 0);

    const std::vector<Json> entries = deltaEntries(*socket);
    EXPECT_EQ(std::count_if(entries.begin(), entries.end(),
                            [&](const Json& e) { return e["entityType"] == "auditLog" && payrollEntry(e["payload"]); }),
              seesPay ? 1 : 0);
    for (const Json& chunk : snapshotChunks(*socket)) {
      if (chunk["entityType"] != "auditLogs") continue;
      EXPECT_FALSE(chunk["payload"]["rows"].empty());
      for (const Json& row : chunk["payload"]["rows"]) EXPECT_FALSE(payrollEntry(row)) << row.dump();
    }
  }

  // The newest entry is about pay: a list of one is, for everyone else, the
  // newest entry they may see, not an empty list.
  exec("INSERT INTO audit_logs (id, action, entity_type, entity_id, created_at) "
       "VALUES ('later', 'update', 'payrollRun', 'pr3', 4102444800)");
  for (auto& [name, socket] : sessions) {
    SCOPED_TRACE(name);
    socket->sendMessage("watchQueryRequest", Json{{"payload", Json{{"queryId", "newest"},
                                                                  {"queryType", "watchAll:auditLog"},
                                                                  {"params", Json{{"limit", 1}}}}}});
    std::vector<Json> seen;
    const Json rows = nextPayrollTestResultOf(*socket, "newest", seen)["payload"]["rows"];
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["entityType"], name == "ana" ? "payrollRun" : "tax");
  }
}

}  // namespace
}  // namespace tarvex
