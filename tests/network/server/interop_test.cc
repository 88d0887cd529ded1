// SPDX-License-Identifier: MIT
// The server driven by a WebSocket client that shares no code with ours
// (Debian's python3-websockets) over TLS, pinning the server's certificate:
// hello, sign-in, one command with its change event before its result, the
// delta that holds the change, a checkout with its change events, and a live
// query with the update that a new product brings; and the whole snapshot of
// the demo café taken with a plain request, no page acknowledged.
#include <gtest/gtest.h>

#include <filesystem>

#include "data/demo/demo_generator.h"
#include "data/session/database_session.h"
#include "network/server/commands/database_operations.h"
#include "network/server/commands/snapshot_pages.h"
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

class SnapshotInteropTest : public testing::SyncServerFixture {
 protected:
  /// Every table as the server's snapshot reads it, in one read.
  Json serverTables() {
    auto job = database->runInTransaction({}, [](DatabaseSession& session) {
      SnapshotPageReader reader(SnapshotPageReader::Options{.auditLogLimit = database_operations::kAuditLogLimit});
      Json tables = Json::object();
      while (std::optional<SnapshotPage> page = reader.next(session, 1'000'000)) {
        Json& rows = tables[page->key];
        if (rows.is_null()) rows = Json::array();
        for (Json& row : page->rows) rows.push_back(std::move(row));
      }
      return tables;
    });
    return runUntilComplete(std::move(job));
  }
};

// The peer asks as the protocol gives it, a bare snapshotRequest, and never
// acknowledges a page. It reads one chunk and stops: the server holds back
// what its socket does not take; then the peer takes the rest, and what it
// holds is the server's data, row for row, with the last sequence number.
TEST_F(SnapshotInteropTest, AForeignClientTakesTheWholeDemoCafeWithAPlainRequest) {
  if (!std::filesystem::exists("/usr/bin/python3")) GTEST_SKIP() << "no /usr/bin/python3";
  runUntilComplete(generateDemoShop(*database, DemoRunOptions{.now = DateTime::now(), .password = "demo"},
                                    /*restartChangeLog=*/false));
  addUser("u-snapshot", "snapshot-admin", "secret");
  runUntilComplete(database->customStatement(
      "INSERT INTO sync_logs (command_type, op_type, entity_type, entity_id, payload) "
      "VALUES ('update', 'update', 'product', 'p', '{}'), ('update', 'update', 'product', 'p', '{}')"));
  WebSocketServerOptions options;
  options.snapshotPageRows = 200;  // many pages: more than the socket holds
  options.snapshotTimeLimit = std::chrono::minutes(10);
  startServer(std::nullopt, options);
  const Json expected = serverTables();

  testing::ChildProcess peer({"/usr/bin/python3", TARVEX_SNAPSHOT_CLIENT, std::to_string(server->port()),
                              server->certificateFingerprint(), "snapshot-admin", "secret"});
  ASSERT_EQ(peer.readLine(std::chrono::seconds(60)), R"({"paused": true})");
  testing::pumpUntilOrThrow(
      [&] { return server->snapshotsWaitingForTheSocket() == 1 || server->snapshotsInProgress() == 0; },
      std::chrono::seconds(60), "the transfer to wait for the socket");
  EXPECT_EQ(server->snapshotsWaitingForTheSocket(), 1u) << "the whole snapshot went out to a peer that read none";
  EXPECT_EQ(server->snapshotsInProgress(), 1u);

  peer.writeLine("go");
  const std::optional<std::string> line = peer.readLine(std::chrono::seconds(120));
  ASSERT_EQ(peer.waitExit(), 0) << line.value_or("(no output)").substr(0, 500);
  ASSERT_TRUE(line);
  const Json taken = Json::parse(*line);
  EXPECT_EQ(taken["seq"], 2);
  EXPECT_GT(taken["chunks"].get<int>(), 32) << "no table in more than one page";
  std::vector<std::string> order;
  for (const Json& key : taken["order"]) order.push_back(key.get<std::string>());
  EXPECT_EQ(order, SnapshotPageReader::keys());
  ASSERT_EQ(taken["tables"].size(), expected.size());
  std::size_t rows = 0;
  for (const auto& [key, table] : expected.items()) {
    SCOPED_TRACE(key);
    ASSERT_TRUE(taken["tables"].contains(key));
    const Json& got = taken["tables"][key];
    ASSERT_EQ(got.size(), table.size());
    for (std::size_t i = 0; i < table.size(); ++i) ASSERT_EQ(got[i], table[i]) << i;
    rows += table.size();
  }
  EXPECT_GT(rows, 10'000u);
  testing::pumpUntilOrThrow([&] { return server->snapshotsInProgress() == 0; }, std::chrono::seconds(10),
                            "the transfer's end");
}

}  // namespace
}  // namespace tarvex
