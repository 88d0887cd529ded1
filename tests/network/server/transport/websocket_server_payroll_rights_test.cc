// SPDX-License-Identifier: MIT
// Pay is an administrator's, over the wire: a session of any other role,
// the management module's included, gets no payroll row of anybody from a
// live query, a change event, a delta or a snapshot; an administrator's
// session gets them all, until the administrator is made a cashier.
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

  TestSyncSocket& signedIn(const std::string& name) {
    TestSyncSocket& socket = session();
    const Json answer = socket.signIn(name, "secret");
    EXPECT_EQ(answer["payload"]["success"], true) << answer.dump();
    return socket;
  }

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

TEST_F(WebSocketServerPayrollRightsTest, AnAdministratorMadeCashierGetsNoMorePayFromThenOn) {
  addUser("u-bea", "bea", "secret");
  TestSyncSocket& admin = signedIn("ana");
  TestSyncSocket& demoted = signedIn("bea");
  const Json run = plainCommand("cmd_run", "create", "payrollRun", "pr3",
                                Json{{"id", "pr3"}, {"userId", "u-caja"}, {"periodStart", "2026-01-01T00:00:00"},
                                     {"periodEnd", "2026-01-31T00:00:00"}, {"status", "draft"}});
  adminWrite(admin, run);
  std::vector<std::string> types = changedTypes(demoted.takeUntilPong());
  EXPECT_NE(std::find(types.begin(), types.end(), "payrollRun"), types.end()) << "an administrator sees pay";

  adminWrite(admin, plainCommand("cmd_role", "update", "user", "u-bea",
                                 Json{{"id", "u-bea"}, {"name", "bea"}, {"role", "cashier"}, {"auditReason", "cambio"}}));
  demoted.takeUntilPong();
  Json again = run;
  again["id"] = "cmd_run2";
  again["data"]["status"] = "confirmed";
  adminWrite(admin, again);
  types = changedTypes(demoted.takeUntilPong());
  EXPECT_FALSE(types.empty());
  EXPECT_TRUE(std::none_of(types.begin(), types.end(), [](const std::string& t) { return isPayroll(t); }));
  EXPECT_EQ(watch(demoted, "watchAll:payrollRun")["type"], "error");
}

}  // namespace
}  // namespace tarvex
