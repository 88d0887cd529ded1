// SPDX-License-Identifier: MIT
// The mutation policy and the authorization table as a client meets them:
// each refusal answers its fixed text as a failed command result, and no
// change event goes before it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/server/support/sync_server_fixture.h"

namespace tarvex {
namespace {

class WebSocketServerPolicyTest : public testing::SyncServerFixture {};

Json command(const std::string& id, const std::string& type, const std::string& entityType, Json data) {
  return Json{{"id", id},
              {"type", type},
              {"entityType", entityType},
              {"entityId", "e1"},
              {"data", std::move(data)},
              {"customAction", nullptr},
              {"timestamp", DateTime::now().toIso8601()}};
}

TEST_F(WebSocketServerPolicyTest, RefusalsAnswerTheirFixedTextsAndWriteNothing) {
  startServer();
  addUser("u-caja", "caja", "secret", UserRole::cashier);
  testing::TestSyncSocket& admin = signedInSession();
  testing::TestSyncSocket& cashier = session();
  ASSERT_EQ(cashier.signIn("caja", "secret")["payload"]["success"], true);

  struct Case {
    testing::TestSyncSocket* from;
    Json command;
    std::string error;
  };
  const std::vector<Case> cases = {
      {&cashier, command("cmd_p1", "update", "expense", Json{{"auditReason", "corrige"}}),
       "Rol sin permiso de edición de registros"},
      {&admin, command("cmd_p2", "update", "EXPENSE", Json{{"amount", 3.0}}), "Motivo obligatorio"},
      {&admin, command("cmd_p3", "delete", "sale", Json{{"auditReason", "   "}}), "Motivo obligatorio"},
      {&admin, command("cmd_p4", "delete", "return", Json{{"auditReason", std::string(501, 'x')}}),
       "Motivo demasiado largo"},
      {&cashier, command("cmd_p5", "create", "tax", Json{{"id", "e1"}, {"name", "IVA"}, {"rate", 16.0}}),
       "Sin permiso para esta operación"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command.dump());
    c.from->sendMessage("command", Json{{"command", c.command}});
    std::vector<Json> before;
    const Json result = c.from->nextOfType("commandResult", &before)["commandResult"];
    EXPECT_TRUE(before.empty());
    EXPECT_EQ(result["commandId"], c.command["id"]);
    EXPECT_EQ(result["success"], false);
    EXPECT_EQ(result["errorMessage"], c.error);
  }
  EXPECT_TRUE(admin.takeUntilPong().empty());
  const auto written = testing::runUntilComplete(database->customSelect("SELECT COUNT(*) AS n FROM sync_logs"));
  EXPECT_EQ(std::get<std::int64_t>(written.front().at("n")), 0);
}

TEST_F(WebSocketServerPolicyTest, ABusinessRefusalIsWordedInTheServersLanguage) {
  setDefaultLocaleName("en");
  startServer();
  testing::TestSyncSocket& admin = signedInSession();
  testing::runUntilComplete(database->customStatement(
      "INSERT INTO working_turns (id, opened_by_user_id, start_time, end_time, initial_cash) "
      "VALUES ('t0', 'u-ana', 1600000000, 1600003600, 0)"));
  admin.sendMessage("command", Json{{"command", Json{{"id", "cmd_close"},
                                                     {"type", "custom"},
                                                     {"entityType", "workingTurn"},
                                                     {"entityId", "t0"},
                                                     {"data", Json{{"declaredCash", 0}, {"closedByUserId", "u-ana"}}},
                                                     {"customAction", "closeTurn"},
                                                     {"timestamp", DateTime::now().toIso8601()}}}});
  const Json result = admin.nextOfType("commandResult")["commandResult"];
  EXPECT_EQ(result["success"], false);
  EXPECT_EQ(result["errorMessage"], "Exception: The shift is already closed");
}

}  // namespace
}  // namespace tarvex
