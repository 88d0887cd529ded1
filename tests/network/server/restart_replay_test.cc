// SPDX-License-Identifier: MIT
// A crash at the worst moment: the server process dies right after a
// command committed, before its answer left. Started again on the same data,
// it answers the resent command with the first result, and the database
// holds the write once.
#include <gtest/gtest.h>

#include <sstream>

#include "network/server/support/child_process.h"
#include "network/server/support/sync_test_client.h"
#include "support/temporary_folder.h"

namespace tarvex {
namespace {

struct RunningServer {
  int port = 0;
  std::string fingerprint;
};

RunningServer waitReady(testing::ChildProcess& process) {
  const std::optional<std::string> line = process.readLine(std::chrono::seconds(30));
  RunningServer server;
  std::string ready;
  std::istringstream words(line.value_or(""));
  words >> ready >> server.port >> server.fingerprint;
  EXPECT_EQ(ready, "READY") << line.value_or("(no output)");
  return server;
}

Json createCustomer() {
  return Json{{"id", "cmd_6f1c2f0e-5d7b-4b7e-9a43-0c8d1e2f3a4b"},
              {"type", "create"},
              {"entityType", "customer"},
              {"entityId", "c-once"},
              {"data", Json{{"id", "c-once"}, {"name", "Una vez"}}},
              {"customAction", nullptr},
              {"timestamp", "2026-12-15T10:00:00.000"}};
}

std::unique_ptr<testing::TestSyncSocket> signedIn(const RunningServer& server) {
  auto socket = testing::TestSyncSocket::connect(server.port, server.fingerprint);
  EXPECT_TRUE(socket->connected()) << socket->connectError();
  socket->hello();
  EXPECT_EQ(socket->signIn("ana", "secret")["payload"]["success"], true);
  return socket;
}

TEST(RestartReplayTest, ACommandResentAfterACrashIsAnsweredAndWrittenOnce) {
  testing::TemporaryFolder folder;
  const std::string data = (folder.path() / "server").string();

  Json firstEvent;
  {
    testing::ChildProcess crashing({TARVEX_SYNC_SERVER_PROCESS, data, "--exit-on-first-change"});
    const RunningServer server = waitReady(crashing);
    auto socket = signedIn(server);
    socket->sendMessage("command", Json{{"command", createCustomer()}});
    EXPECT_EQ(crashing.waitExit(), 3);  // ended after the commit, before the answer
    socket->waitClosed(std::chrono::seconds(10));
    for (std::size_t i = socket->pending(); i > 0; --i) {
      const Json message = socket->next();
      EXPECT_NE(message["type"], "commandResult") << "the answer left before the crash";
      if (message["type"] == "changeEvent") firstEvent = message;
    }
  }

  testing::ChildProcess restarted({TARVEX_SYNC_SERVER_PROCESS, data});
  const RunningServer server = waitReady(restarted);
  auto socket = signedIn(server);
  socket->sendMessage("command", Json{{"command", createCustomer()}});
  std::vector<Json> before;
  const Json result = socket->nextOfType("commandResult", &before)["commandResult"];
  EXPECT_TRUE(before.empty()) << "a replay changes nothing, so it sends no change event";
  EXPECT_EQ(result["success"], true) << result.dump();
  EXPECT_EQ(result["commandId"], createCustomer()["id"]);
  EXPECT_EQ(result["resultEntityId"], "c-once");

  // The log holds the one write of the first run with its audit entry, and
  // the customers one row.
  socket->sendMessage("deltaRequest", Json{{"seq", 0}});
  const Json delta = socket->nextOfType("deltaResponse")["payload"];
  ASSERT_EQ(delta["entries"].size(), 2u) << delta.dump();
  EXPECT_EQ(delta["entries"][0]["entityType"], "auditLog");
  EXPECT_EQ(delta["entries"][1]["entityId"], "c-once");
  socket->sendMessage("snapshotRequest");
  std::vector<Json> chunks;
  socket->nextOfType("snapshotEnd", &chunks);
  std::size_t customers = 0;
  for (const Json& chunk : chunks) {
    if (chunk["entityType"] == "customers") customers = chunk["payload"]["rows"].size();
  }
  EXPECT_EQ(customers, 1u);
  restarted.kill();
}

}  // namespace
}  // namespace tarvex
