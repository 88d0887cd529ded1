// SPDX-License-Identifier: MIT
// A client command through the real mutation service: every signed-in
// session gets the change events, the sender before its result; a session
// that only said hello gets nothing; a replay is answered without events.
#include <gtest/gtest.h>

#include "network/server/support/sync_server_fixture.h"

namespace tarvex {
namespace {

class WebSocketServerCommandTest : public testing::SyncServerFixture {};

Json createCustomer(const std::string& commandId) {
  return Json{{"id", commandId},
              {"type", "create"},
              {"entityType", "customer"},
              {"entityId", "c1"},
              {"data", Json{{"id", "c1"}, {"name", "Luz"}}},
              {"customAction", nullptr},
              {"timestamp", DateTime::now().toIso8601()}};
}

TEST_F(WebSocketServerCommandTest, ChangeEventsReachEverySignedInSessionBeforeTheSendersResult) {
  startServer();
  testing::TestSyncSocket& a = signedInSession();
  testing::TestSyncSocket& b = signedInSession();
  testing::TestSyncSocket& c = session();

  a.sendMessage("command", Json{{"command", createCustomer("cmd_c1")}});
  std::vector<Json> events;
  const Json result = a.nextOfType("commandResult", &events);
  ASSERT_TRUE(result["commandResult"]["success"].get<bool>()) << result.dump();
  ASSERT_FALSE(events.empty());
  for (const Json& event : events) EXPECT_EQ(event["type"], "changeEvent");
  EXPECT_EQ(events.back()["entityType"], "customer");
  EXPECT_EQ(events.back()["payload"]["entityId"], "c1");
  EXPECT_EQ(events.back()["payload"]["data"]["name"], "Luz");
  EXPECT_EQ(result["commandResult"]["seq"], events.back()["seq"]);

  const std::vector<Json> atB = b.takeUntilPong();
  ASSERT_EQ(atB.size(), events.size());
  EXPECT_EQ(atB.back()["payload"], events.back()["payload"]);
  EXPECT_TRUE(c.takeUntilPong().empty());

  // The same command again: its first result, and no event anywhere.
  a.sendMessage("command", Json{{"command", createCustomer("cmd_c1")}});
  const Json replay = a.next();
  EXPECT_EQ(replay["type"], "commandResult");
  EXPECT_EQ(replay["commandResult"]["seq"], result["commandResult"]["seq"]);
  EXPECT_TRUE(b.takeUntilPong().empty());
  EXPECT_EQ(server->totalOperations(), 2);
}

}  // namespace
}  // namespace tarvex
