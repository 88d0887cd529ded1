// SPDX-License-Identifier: MIT
// The server driven by a WebSocket client that shares no code with ours
// (Debian's python3-websockets) over TLS, pinning the server's certificate:
// hello, sign-in, one command with its change event before its result, the
// delta that holds the change, a checkout with its change events, and a live
// query with the update that a new product brings.
#include <gtest/gtest.h>

#include <filesystem>

#include "network/server/support/child_process.h"
#include "network/server/support/shop_server_fixture.h"

namespace tarvex {
namespace {

class InteropTest : public testing::ShopServerFixture {};

using namespace std::chrono_literals;

TEST_F(InteropTest, AForeignWebSocketClientSpeaksTheProtocol) {
  if (!std::filesystem::exists("/usr/bin/python3")) GTEST_SKIP() << "no /usr/bin/python3";
  startShop();

  testing::ChildProcess client({"/usr/bin/python3", TARVEX_WEBSOCKETS_CLIENT, std::to_string(server->port()),
                                server->certificateFingerprint(), "ana", "secret"});
  // The client waits for its live query's update: the debounce runs out.
  const std::optional<std::string> awaiting = client.readLine(std::chrono::seconds(60));
  ASSERT_EQ(awaiting, R"({"awaiting": "queryUpdate"})");
  clock->advance(150ms);
  const std::optional<std::string> line = client.readLine(std::chrono::seconds(60));
  ASSERT_EQ(client.waitExit(), 0) << line.value_or("(no output)");
  ASSERT_TRUE(line);
  const Json seen = Json::parse(*line);

  EXPECT_TRUE(seen["helloAck"]["connectionId"].get<std::string>().starts_with("conn_"));
  EXPECT_TRUE(seen["helloAck"]["payload"]["assignedName"].is_string());
  EXPECT_EQ(seen["authResponse"]["success"], true);
  EXPECT_EQ(seen["authResponse"]["user"]["name"], "ana");
  EXPECT_EQ(seen["authResponse"]["user"]["role"], "admin");

  // The server's audit entry of the write first, then the customer.
  EXPECT_EQ(seen["order"], Json::parse(R"(["changeEvent","changeEvent","commandResult"])"));
  const Json& audit = seen["changeEvents"][0];
  EXPECT_EQ(audit["entityType"], "auditLog");
  EXPECT_EQ(audit["payload"]["data"]["entityId"], "cust-interop");
  EXPECT_EQ(audit["payload"]["data"]["userName"], "ana");
  const Json& event = seen["changeEvents"][1];
  EXPECT_EQ(event["entityType"], "customer");
  EXPECT_EQ(event["payload"]["entityId"], "cust-interop");
  EXPECT_EQ(event["payload"]["data"]["name"], "Interop Café");
  EXPECT_EQ(seen["commandResult"]["success"], true) << seen["commandResult"].dump();
  EXPECT_EQ(seen["commandResult"]["seq"], event["seq"]);

  const Json& delta = seen["deltaResponse"];
  EXPECT_EQ(delta["fromSeq"], 0);
  EXPECT_EQ(delta["toSeq"], event["seq"]);
  EXPECT_EQ(delta["hasMore"], false);
  ASSERT_EQ(delta["entries"].size(), 2u);
  EXPECT_EQ(delta["entries"][0]["entityType"], "auditLog");
  EXPECT_EQ(delta["entries"][1]["entityId"], "cust-interop");
  EXPECT_EQ(delta["entries"][1]["payload"], event["payload"]["data"]);

  const Json& checkout = seen["checkout"];
  EXPECT_EQ(checkout["result"]["success"], true) << checkout["result"].dump();
  ASSERT_EQ(checkout["events"].size(), 9u);
  EXPECT_EQ(checkout["order"].back(), "commandResult");
  EXPECT_EQ(checkout["events"][0]["entityType"], "auditLog");
  EXPECT_EQ(checkout["events"][3]["entityType"], "sale");
  EXPECT_EQ(checkout["events"][3]["payload"]["entityId"], checkout["result"]["resultEntityId"]);
  EXPECT_EQ(checkout["events"][6]["payload"]["entityId"], checkout["result"]["resultData"]["newPreSaleId"]);
  EXPECT_EQ(checkout["events"][0]["seq"], event["seq"].get<std::int64_t>() + 1);
  EXPECT_EQ(checkout["result"]["seq"], event["seq"].get<std::int64_t>() + 9);
  EXPECT_EQ(text("SELECT status FROM pre_sales WHERE id = 'ps1'"), "paid");

  const Json& watch = seen["watch"];
  EXPECT_EQ(watch["first"]["queryId"], "interop-products");
  EXPECT_EQ(watch["first"]["rows"].size(), 2u);
  EXPECT_EQ(watch["productResult"]["success"], true) << watch["productResult"].dump();
  EXPECT_EQ(watch["update"]["type"], "queryDeltaUpdate");
  const Json& update = watch["update"]["payload"];
  EXPECT_EQ(update["queryId"], "interop-products");
  ASSERT_EQ(update["added"].size(), 1u);
  EXPECT_EQ(update["added"][0]["id"], "p-interop");
  EXPECT_EQ(update["added"][0]["name"], "Té interop");
  EXPECT_EQ(update["updated"], Json::array());
  EXPECT_EQ(update["removed"], Json::array());
  EXPECT_EQ(update["orderedIds"].size(), 3u);
}

}  // namespace
}  // namespace tarvex
