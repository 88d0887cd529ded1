// SPDX-License-Identifier: MIT
// The server driven by a WebSocket client that shares no code with ours
// (Debian's python3-websockets) over TLS, pinning the server's certificate:
// hello, sign-in, one command with its change event before its result, and
// the delta that holds the change.
#include <gtest/gtest.h>

#include <filesystem>

#include "network/server/support/child_process.h"
#include "network/server/support/sync_server_fixture.h"

namespace tarvex {
namespace {

class InteropTest : public testing::SyncServerFixture {};

TEST_F(InteropTest, AForeignWebSocketClientSpeaksTheProtocol) {
  if (!std::filesystem::exists("/usr/bin/python3")) GTEST_SKIP() << "no /usr/bin/python3";
  startServer();
  addUser("u-ana", "ana", "secret");

  testing::ChildProcess client({"/usr/bin/python3", TARVEX_WEBSOCKETS_CLIENT, std::to_string(server->port()),
                                server->certificateFingerprint(), "ana", "secret"});
  const std::optional<std::string> line = client.readLine(std::chrono::seconds(60));
  ASSERT_EQ(client.waitExit(), 0) << line.value_or("(no output)");
  ASSERT_TRUE(line);
  const Json seen = Json::parse(*line);

  EXPECT_TRUE(seen["helloAck"]["connectionId"].get<std::string>().starts_with("conn_"));
  EXPECT_TRUE(seen["helloAck"]["payload"]["assignedName"].is_string());
  EXPECT_EQ(seen["authResponse"]["success"], true);
  EXPECT_EQ(seen["authResponse"]["user"]["name"], "ana");
  EXPECT_EQ(seen["authResponse"]["user"]["role"], "admin");

  EXPECT_EQ(seen["order"], Json::parse(R"(["changeEvent","commandResult"])"));
  const Json& event = seen["changeEvents"][0];
  EXPECT_EQ(event["entityType"], "customer");
  EXPECT_EQ(event["payload"]["entityId"], "cust-interop");
  EXPECT_EQ(event["payload"]["data"]["name"], "Interop Café");
  EXPECT_EQ(seen["commandResult"]["success"], true) << seen["commandResult"].dump();
  EXPECT_EQ(seen["commandResult"]["seq"], event["seq"]);

  const Json& delta = seen["deltaResponse"];
  EXPECT_EQ(delta["fromSeq"], 0);
  EXPECT_EQ(delta["toSeq"], event["seq"]);
  EXPECT_EQ(delta["hasMore"], false);
  ASSERT_EQ(delta["entries"].size(), 1u);
  EXPECT_EQ(delta["entries"][0]["entityId"], "cust-interop");
  EXPECT_EQ(delta["entries"][0]["payload"], event["payload"]["data"]);
}

}  // namespace
}  // namespace tarvex
