// SPDX-License-Identifier: MIT
// What a signed-in session receives: deltas of the change log with their
// stale-cursor refusals, snapshots, change events of the server's own
// writes and of commands (before the command's result), and the relays to
// the live queries.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "network/server/support/sync_server_fixture.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using testing::runUntilComplete;

// Records what the server asks of the live queries.
class RecordingQueryService final : public QueryService {
 public:
  using QueryService::QueryService;
  // Only records the names, in the order given and with duplicates kept. The base method is not
  // called, so a test using this service sees what was asked for but gets no query results from
  // it.
  void notifyChanges(std::span<const EntityType> types) override {
    for (const EntityType type : types) changes->push_back(std::string(enumName(type)));
  }
  // Shared so that the fixture can keep the same list and read it without holding the service
  // itself.
  std::shared_ptr<std::vector<std::string>> changes = std::make_shared<std::vector<std::string>>();
};

// Fills the change log directly with SQL, so that tests choose the exact ids, and talks to the
// server as a client would. Rows seeded before or after startServer() are both found, as deltas
// are read from the database on request.
class WebSocketServerSyncTest : public testing::SyncServerFixture {
 protected:
  /// Change-log rows with ids first..last (payload `payload`, entity type `type`).
  void seedLog(int first, int last, const std::string& type = "product", const std::string& payload = "{}") {
    // The recursive query counts from first to last and gives each row its number as id and 'e'
    // plus the number as entity id: seedLog(41, 60) leaves ids 1 to 40 absent. The starting row is
    // selected without a condition, so one row is written even if last is below first.
    runUntilComplete(database->customStatement(
        "WITH RECURSIVE n(i) AS (SELECT ? UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO sync_logs (id, command_type, op_type, entity_type, entity_id, payload, created_at) "
        "SELECT i, 'update', 'update', ?, 'e' || i, ?, 1767268800 FROM n",
        {static_cast<std::int64_t>(first), static_cast<std::int64_t>(last), type, payload}));
  }

  // Returns the next message whatever its type, so a refusal comes back the same way as a page.
  // Nothing else may be waiting on the socket, or that message would be taken for the answer.
  Json delta(testing::TestSyncSocket& socket, std::int64_t seq) {
    socket.sendMessage("deltaRequest", Json{{"seq", seq}});
    return socket.next();
  }

  void startRecording() {
    WebSocketServerOptions options;
    // The server builds its query service through this factory, which is the only place where the
    // fixture's list is set. The lambda captures the fixture, so it must not be called after the
    // fixture is gone.
    options.makeQueryService = [this](std::shared_ptr<AppDatabase> db, QueryService::SendToClient send) {
      auto service = std::make_shared<RecordingQueryService>(std::move(db), std::move(send));
      changes = service->changes;
      return service;
    };
    startServer(std::nullopt, options);
  }

  // Null until the factory in startRecording() has run; afterwards it is the very list the service
  // writes to.
  std::shared_ptr<std::vector<std::string>> changes;
};

TEST_F(WebSocketServerSyncTest, AnEmptyLogAnswersAnEmptyPageOrAStaleCursor) {
  startServer();
  testing::TestSyncSocket& socket = signedInSession();
  // With no rows the last seq is 0, so a cursor of 0 is up to date and gets an empty page. A
  // cursor of 5 lies ahead of the log and is refused, since an empty page would let the client
  // believe it is current.
  const Json empty = delta(socket, 0);
  EXPECT_EQ(empty["type"], "deltaResponse");
  EXPECT_EQ(empty["payload"].dump(), R"({"fromSeq":0,"toSeq":0,"entries":[],"hasMore":false})");
  EXPECT_EQ(empty["seq"], 0);
  EXPECT_EQ(delta(socket, 5)["errorMessage"], "staleCursor: requested seq 5 > server lastSeq 0");
}

TEST_F(WebSocketServerSyncTest, DeltasComeInPagesOfFiveHundred) {
  seedLog(1, 1200);
  startServer();
  testing::TestSyncSocket& socket = signedInSession();
  // From 700 the page holds 701 to 1200, exactly 500 rows, and hasMore is true although nothing
  // follows: a full page is enough to set it. The client then asks from 1200 and gets an empty
  // page with hasMore false, which ends its loop.
  struct Case {
    std::int64_t from, toSeq;
    std::size_t count;
    bool hasMore;
  } cases[] = {{0, 500, 500, true}, {1000, 1200, 200, false}, {700, 1200, 500, true}, {1200, 1200, 0, false}};
  for (const Case& c : cases) {
    const Json answer = delta(socket, c.from);
    ASSERT_EQ(answer["type"], "deltaResponse") << answer.dump();
    const Json& page = answer["payload"];
    EXPECT_EQ(page["fromSeq"], c.from);
    EXPECT_EQ(page["toSeq"], c.toSeq);
    EXPECT_EQ(answer["seq"], c.toSeq);
    EXPECT_EQ(page["entries"].size(), c.count);
    EXPECT_EQ(page["hasMore"], c.hasMore);
    // A page begins with the row after the cursor; the empty page has no first entry to look at.
    if (c.count) { EXPECT_EQ(page["entries"][0]["id"], c.from + 1); }
  }
  const Json first = delta(socket, 0)["payload"]["entries"][0];
  EXPECT_EQ(first.dump(), R"({"id":1,"commandType":"update","opType":"update","entityType":"product","entityId":"e1",)"
                          R"("payload":{},"createdAt":")" + DateTime::fromSeconds(1767268800).toIso8601() + R"("})");
}

TEST_F(WebSocketServerSyncTest, AGapInTheLogIsAStaleCursor) {
  seedLog(41, 60);
  startServer();
  testing::TestSyncSocket& socket = signedInSession();
  // After cursor 10 the client needs row 11, but the log begins at 41, so rows 11 to 40 would be
  // lost unnoticed. Cursor 40 needs row 41 next, which is there, and gets all 20 rows.
  EXPECT_EQ(delta(socket, 10)["errorMessage"], "staleCursor: sync log gap (first available seq 41 > 11)");
  EXPECT_EQ(delta(socket, 40)["payload"]["entries"].size(), 20u);
}

TEST_F(WebSocketServerSyncTest, DeltaPayloadsLeaveWithoutCredentialsAndEmptyOnesAreNull) {
  // What is left out depends on the entity type: the user loses password, pin and token, while the
  // product keeps its token. An empty text and a JSON array both arrive as null, because neither
  // is an object.
  seedLog(1, 1, "user", R"({"id":"u9","name":"x","password":"pbkdf2:1:2:3","pin":"1234","token":"t"})");
  seedLog(2, 2, "product", R"({"id":"p","token":"kept"})");
  seedLog(3, 3, "product", "");
  seedLog(4, 4, "product", "[1]");
  startServer();
  testing::TestSyncSocket& socket = signedInSession();
  const Json entries = delta(socket, 0)["payload"]["entries"];
  EXPECT_EQ(entries[0]["payload"].dump(), R"({"id":"u9","name":"x"})");
  EXPECT_EQ(entries[1]["payload"].dump(), R"({"id":"p","token":"kept"})");
  EXPECT_EQ(entries[2]["payload"], nullptr);
  EXPECT_EQ(entries[3]["payload"], nullptr);

  // Added only after the first four were read, because a payload that cannot be parsed turns the
  // whole answer into an error. The cursor 4 leaves just this row in the page, and rfind with
  // position 0 tests for the prefix.
  seedLog(5, 5, "product", "{broken");
  EXPECT_EQ(delta(socket, 4)["errorMessage"].get<std::string>().rfind("Error sending delta: ", 0), 0u);
}

TEST_F(WebSocketServerSyncTest, ASnapshotIsOneChunkPerKeyInOrderThenItsEndWithTheLastSeq) {
  seedLog(1, 3);
  startServer();
  testing::TestSyncSocket& socket = signedInSession();
  socket.sendMessage("snapshotRequest");
  std::vector<Json> chunks;
  // Messages passed over on the way to snapshotEnd are collected in chunks, so an unexpected type
  // among them would show up in the loop below.
  const Json end = socket.nextOfType("snapshotEnd", &chunks);
  EXPECT_EQ(end["seq"], 3);
  ASSERT_EQ(chunks.size(), 32u);
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    EXPECT_EQ(chunks[i]["type"], "snapshotChunk");
    EXPECT_EQ(chunks[i]["chunkIndex"], i);
    EXPECT_EQ(chunks[i]["totalChunks"], 32);
    EXPECT_EQ(chunks[i]["isLastChunk"], i == 31);
    EXPECT_TRUE(chunks[i]["payload"]["rows"].is_array());
  }
  EXPECT_EQ(chunks[0]["entityType"], "areas");
  EXPECT_EQ(chunks[1]["entityType"], "products");
  const auto users = std::find_if(chunks.begin(), chunks.end(), [](const Json& c) { return c["entityType"] == "users"; });
  ASSERT_NE(users, chunks.end());
  // The test adds no user of its own, so the single row comes from the fixture's sign-in.
  ASSERT_EQ((*users)["payload"]["rows"].size(), 1u);
  EXPECT_FALSE((*users)["payload"]["rows"][0].contains("password"));
}

class WebSocketServerPagedSnapshotTest : public WebSocketServerSyncTest {
 protected:
  static constexpr int kCustomers = 7;  // four pages of two rows

  // The base set-up runs first because the inserts need its database. The server is already
  // started here with pages of two rows and a window of three pages, so the tests of this class do
  // not call startServer() themselves. The two log rows make 2 the seq expected at the snapshot's
  // end.
  void SetUp() override {
    WebSocketServerSyncTest::SetUp();
    runUntilComplete(database->customStatement(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 7) "
        "INSERT INTO customers (id, name, created_at, updated_at) SELECT 'c' || i, 'Cliente ' || i, i, i FROM n"));
    seedLog(1, 2);
    WebSocketServerOptions options;
    options.snapshotPageRows = 2;
    options.snapshotWindow = 3;
    startServer(std::nullopt, options);
  }

  /// The request of a terminal that acknowledges the pages it applies.
  static void requestAcknowledgedSnapshot(testing::TestSyncSocket& socket) {
    socket.sendMessage("snapshotRequest", Json{{"payload", Json{{"acknowledgesPages", true}}}});
  }

  /// What the server sends before answering a request that takes a trip
  /// through the database: a page it was free to send would come first.
  static std::vector<Json> takeUntilDelta(testing::TestSyncSocket& socket) {
    // Cursor 0 is valid here because the log starts at row 1. The delta is itself answered outside
    // the snapshot's window, so it arrives even while the transfer is held back.
    socket.sendMessage("deltaRequest", Json{{"seq", 0}});
    std::vector<Json> before;
    socket.nextOfType("deltaResponse", &before);
    return before;
  }
};

TEST_F(WebSocketServerPagedSnapshotTest, ATableLargerThanAPageComesInPagesAndTheServerWaitsAtItsWindow) {
  testing::TestSyncSocket& socket = signedInSession();
  // With the socket's automatic acknowledgements left on, the server would never be seen waiting
  // at its window.
  socket.setAcknowledgesSnapshotPages(false);
  requestAcknowledgedSnapshot(socket);
  std::vector<Json> chunks;
  while (chunks.size() < 3) chunks.push_back(socket.nextOfType("snapshotChunk"));
  EXPECT_TRUE(takeUntilDelta(socket).empty()) << "a page beyond the window of 3";
  EXPECT_EQ(socket.snapshotPagesReceived(), 3);

  // Each acknowledgement lets the next window go, and nothing beyond it.
  Json end;
  while (end.is_null()) {
    socket.acknowledgeSnapshotPages();
    // One acknowledgement may release up to three messages. The loop stops at snapshotEnd, since a
    // further next() would wait for a message that does not come.
    for (int fresh = 0; fresh < 3 && end.is_null(); ++fresh) {
      Json message = socket.next();
      if (message["type"] == "snapshotEnd") end = std::move(message);
      else chunks.push_back(std::move(message));
    }
    if (end.is_null()) { EXPECT_TRUE(takeUntilDelta(socket).empty()) << "a page beyond the window"; }
  }
  EXPECT_EQ(end["seq"], 2);
  std::vector<std::string> customers;
  std::vector<int> customerPages;
  std::set<int> tables;
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    const Json& chunk = chunks[i];
    ASSERT_EQ(chunk["type"], "snapshotChunk");
    EXPECT_EQ(chunk["totalChunks"], 32);
    // Only the very last page of the whole transfer carries isLastChunk, while isLastPage marks
    // the end of one table.
    EXPECT_EQ(chunk["isLastChunk"], i + 1 == chunks.size());
    EXPECT_LE(chunk["payload"]["rows"].size(), 2u);
    // chunkIndex numbers the tables, not the pages: the four customer pages share one index, so a
    // set is needed to count 32 tables among more messages than that. With seven customers the
    // pages hold 2, 2, 2 and 1 rows.
    tables.insert(chunk["chunkIndex"].get<int>());
    if (chunk["entityType"] != "customers") continue;
    customerPages.push_back(chunk["payload"]["pageIndex"].get<int>());
    EXPECT_EQ(chunk["payload"]["isLastPage"], customerPages.size() == 4);
    for (const Json& row : chunk["payload"]["rows"]) customers.push_back(row["id"].get<std::string>());
  }
  EXPECT_EQ(tables.size(), 32u);
  EXPECT_EQ(customerPages, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(customers, (std::vector<std::string>{"c7", "c6", "c5", "c4", "c3", "c2", "c1"}));  // newest first
  EXPECT_EQ(server->snapshotsInProgress(), 0u);
}

TEST_F(WebSocketServerPagedSnapshotTest, ANewRequestReplacesTheTransferUnderWayAndOldAcknowledgementsMoveNothing) {
  testing::TestSyncSocket& socket = signedInSession();
  socket.setAcknowledgesSnapshotPages(false);
  requestAcknowledgedSnapshot(socket);
  std::string first;
  // Uses up the whole window and keeps the request id the server gave to this transfer, needed
  // below to send an acknowledgement that comes too late.
  for (int i = 0; i < 3; ++i) first = socket.nextOfType("snapshotChunk")["payload"]["requestId"].get<std::string>();
  ASSERT_FALSE(first.empty());

  requestAcknowledgedSnapshot(socket);
  for (int i = 0; i < 3; ++i) {
    const Json chunk = socket.nextOfType("snapshotChunk");
    EXPECT_NE(chunk["payload"]["requestId"], first);
    EXPECT_EQ(chunk["payload"]["pageIndex"], 0) << "the new transfer starts from the first table";
  }
  // The count of 3 would open the window if the server looked at pagesApplied alone. As the id
  // belongs to the replaced transfer, no page may follow.
  socket.sendMessage("snapshotRequest", Json{{"payload", Json{{"requestId", first}, {"pagesApplied", 3}}}});
  EXPECT_TRUE(takeUntilDelta(socket).empty());
  socket.acknowledgeSnapshotPages();
  // The first three tables took one page each, as the zero page indexes above show, so the page
  // released next belongs to the table with index 3.
  EXPECT_EQ(socket.nextOfType("snapshotChunk")["chunkIndex"], 3);
  // The replaced transfer may take a moment to wind down, so the count is polled until only the
  // new one is left.
  testing::pumpUntilOrThrow([&] { return server->snapshotsInProgress() == 1; }, 5s, "the first transfer's end");
}

TEST_F(WebSocketServerPagedSnapshotTest, ATransferNotAcknowledgedInTimeEndsWithAnErrorAndLetsItsReadGo) {
  testing::TestSyncSocket& socket = signedInSession();
  socket.setAcknowledgesSnapshotPages(false);
  requestAcknowledgedSnapshot(socket);
  for (int i = 0; i < 3; ++i) socket.nextOfType("snapshotChunk");
  EXPECT_TRUE(takeUntilDelta(socket).empty());
  EXPECT_EQ(server->snapshotsInProgress(), 1u);

  // The limit is 30 seconds without an acknowledgement. Stopping at 29 first shows that the
  // transfer is not ended early, and the last second then brings the error.
  clock->advance(29s);
  EXPECT_TRUE(takeUntilDelta(socket).empty());
  clock->advance(1s);
  const Json error = socket.nextOfType("error");
  EXPECT_EQ(error["errorMessage"], "Error sending snapshot: snapshot not acknowledged in time");
  testing::pumpUntilOrThrow([&] { return server->snapshotsInProgress() == 0; }, 5s, "the transfer's end");

  // The session goes on, and a new request starts a whole snapshot again.
  socket.setAcknowledgesSnapshotPages(true);
  requestAcknowledgedSnapshot(socket);
  std::vector<Json> chunks;
  socket.nextOfType("snapshotEnd", &chunks);
  EXPECT_EQ(std::count_if(chunks.begin(), chunks.end(), [](const Json& c) { return c["entityType"] == "customers"; }),
            4);
}

// A plain request, as any terminal of the protocol sends it, asks for no
// window: every page and the end come without an acknowledgement, each page
// read once the one before has left for the socket.
TEST_F(WebSocketServerPagedSnapshotTest, APlainRequestGetsEveryPageWithoutAcknowledgingAny) {
  testing::TestSyncSocket& socket = signedInSession();
  // Switched off so that the pages cannot owe their arrival to acknowledgements sent by the test
  // socket.
  socket.setAcknowledgesSnapshotPages(false);
  socket.sendMessage("snapshotRequest");
  std::vector<Json> chunks;
  const Json end = socket.nextOfType("snapshotEnd", &chunks);
  EXPECT_EQ(end["seq"], 2);
  std::vector<std::string> customers;
  std::set<int> tables;
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    ASSERT_EQ(chunks[i]["type"], "snapshotChunk");
    EXPECT_EQ(chunks[i]["isLastChunk"], i + 1 == chunks.size());
    tables.insert(chunks[i]["chunkIndex"].get<int>());
    if (chunks[i]["entityType"] != "customers") continue;
    for (const Json& row : chunks[i]["payload"]["rows"]) customers.push_back(row["id"].get<std::string>());
  }
  EXPECT_EQ(tables.size(), 32u);
  EXPECT_EQ(customers.size(), 7u);
  // Acknowledgements of a plain transfer move nothing and break nothing.
  socket.acknowledgeSnapshotPages();
  EXPECT_TRUE(takeUntilDelta(socket).empty());
  testing::pumpUntilOrThrow([&] { return server->snapshotsInProgress() == 0; }, 5s, "the transfer's end");
}

// A change of the server's own till as its journal hands it over: with no
// logged text its data is written with the secrets left out.
CommittedChange ownChange(OperationType type, const std::string& entityType, const std::string& id, Json data,
                          std::int64_t seq) {
  // Only the operation and its seq are set; the other members keep their defaults, which is what
  // leaves the change without logged text.
  return CommittedChange{.operation = Operation::make(type, entityType, id, std::move(data)), .seq = seq};
}

TEST_F(WebSocketServerSyncTest, TheServersOwnChangesReachSignedInSessionsOnlyAndInvalidateWithSideEffects) {
  startRecording();
  testing::TestSyncSocket& a = signedInSession();
  testing::TestSyncSocket& b = session();  // not signed in
  // The payload is given password, pin and token on purpose; the event expected below has only id
  // and name left.
  server->broadcastCommittedChanges({ownChange(
      OperationType::update, "user", "u1",
      Json{{"id", "u1"}, {"name", "ana"}, {"password", "h"}, {"pin", "1"}, {"token", "t"}}, 8)});
  const Json event = a.next();
  EXPECT_EQ(event["type"], "changeEvent");
  EXPECT_EQ(event["seq"], 8);
  EXPECT_EQ(event["entityType"], "user");
  EXPECT_EQ(event["payload"].dump(), R"({"commandType":"update","entityId":"u1","data":{"id":"u1","name":"ana"}})");
  // Everything sent before the pong is returned, so an empty result shows that no event went to
  // the session without a sign-in, without waiting for a timeout.
  EXPECT_TRUE(b.takeUntilPong().empty());
  EXPECT_EQ(*changes, (std::vector<std::string>{"user", "userArea"}));

  // Emptied in place, because the service goes on writing to this same list.
  changes->clear();
  server->broadcastCommittedChanges({ownChange(OperationType::create, "sale", "s1", Json::object(), 9),
                                     ownChange(OperationType::create, "tax", "t1", Json::object(), 10),
                                     ownChange(OperationType::create, "noSuchType", "x", Json::object(), 11)});
  // A sale also touches its items and the stock behind them, so it names four types, while tax
  // names only itself. The unknown type asks nothing of the live queries, yet its event still
  // reaches the client as seq 11.
  EXPECT_EQ(*changes, (std::vector<std::string>{"sale", "saleItem", "product", "ingredient", "tax"}));
  EXPECT_EQ(a.next()["seq"], 9);
  EXPECT_EQ(a.next()["seq"], 10);
  EXPECT_EQ(a.next()["seq"], 11);
}

TEST_F(WebSocketServerSyncTest, ProtectedCommandsOfAnOlderProtocolAreRefusedBeforeRunning) {
  startServer();
  addUser("u-ana", "ana", "secret");
  testing::TestSyncSocket& socket = connect();
  // Says hello with protocol version 2, which is too old for the protected command sent below;
  // signing in still works with it.
  socket.hello(Json::object(), 2);
  socket.signIn("ana", "secret");
  Json command{{"id", "cmd_1"}, {"type", "update"}, {"entityType", "SALE"}, {"entityId", "s1"},
               {"data", Json{{"reason", "x"}}}, {"customAction", nullptr}, {"timestamp", DateTime::now().toIso8601()}};
  socket.sendMessage("command", Json{{"command", command}});
  const Json result = socket.next();
  EXPECT_EQ(result["type"], "commandResult");
  EXPECT_EQ(result["commandResult"]["commandId"], "cmd_1");
  EXPECT_EQ(result["commandResult"]["success"], false);
  EXPECT_EQ(result["commandResult"]["errorMessage"], "Protocol version too old for protected mutations");
  // The refused command counts as an operation all the same.
  EXPECT_EQ(server->totalOperations(), 1);
}

TEST_F(WebSocketServerSyncTest, WatchRequestsAreRelayedAndTheirFailuresAnswered) {
  startServer();
  testing::TestSyncSocket& socket = signedInSession();
  socket.sendMessage("watchQueryRequest", Json{{"payload", Json{{"queryId", "q1"}}}});
  EXPECT_EQ(socket.next()["errorMessage"], "Missing queryId or queryType");
  socket.sendMessage("watchQueryRequest", Json{{"payload", Json{{"queryId", "q1"}, {"queryType", "nothing"}}}});
  const Json refused = socket.next();
  EXPECT_EQ(refused["errorMessage"], "Query error: Unsupported operation: Unknown queryType: nothing");
  // The refusal carries the query id, so a client with several watches can tell which one failed.
  EXPECT_EQ(refused["payload"], (Json{{"queryId", "q1"}}));
  // No watch was set up under q1, and dropping it is passed over without an answer.
  socket.sendMessage("unwatchQueryRequest", Json{{"payload", Json{{"queryId", "q1"}}}});
  EXPECT_TRUE(socket.takeUntilPong().empty());
}

TEST_F(WebSocketServerSyncTest, LiveQueriesAnswerAndOneSessionsUnwatchLeavesTheOthers) {
  startServer();
  runUntilComplete(database->customStatement("INSERT INTO products (id, name) VALUES ('p1', 'Cola')"));
  testing::TestSyncSocket& a = signedInSession();
  testing::TestSyncSocket& b = signedInSession();
  // Both sessions use the same query id on purpose: ids belong to a session, so b dropping "q"
  // must leave a's watch alone.
  const Json watch{{"payload", Json{{"queryId", "q"}, {"queryType", "getById:product"}, {"params", Json{{"id", "p1"}}}}}};
  for (testing::TestSyncSocket* socket : {&a, &b}) {
    socket->sendMessage("watchQueryRequest", watch);
    const Json first = socket->next();
    EXPECT_EQ(first["type"], "queryUpdate");
    EXPECT_EQ(first["payload"]["rows"][0]["name"], "Cola");
  }
  b.sendMessage("unwatchQueryRequest", Json{{"payload", Json{{"queryId", "q"}}}});
  // The pong comes after the unwatch was handled, so the update below cannot overtake it.
  b.takeUntilPong();

  // A direct SQL write tells the server nothing. The broadcast that follows announces the change,
  // and the query's update is sent only once the clock has moved on.
  runUntilComplete(database->customStatement("UPDATE products SET name = 'Cola Zero' WHERE id = 'p1'"));
  server->broadcastCommittedChanges({ownChange(OperationType::update, "product", "p1", Json{{"id", "p1"}}, 1)});
  clock->advance(150ms);
  const Json update = a.nextOfType("queryUpdate");  // one row of one changed: the whole result
  EXPECT_EQ(update["payload"]["rows"][0]["name"], "Cola Zero");
  // Session b still gets the change event as any signed-in session does, but no queryUpdate.
  for (const Json& message : b.takeUntilPong()) EXPECT_EQ(message["type"], "changeEvent");
}

}  // namespace
}  // namespace tarvex
