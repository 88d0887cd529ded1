// SPDX-License-Identifier: MIT
// Live queries of a client terminal against the real sync server: the first
// result, the server's differences and whole results merged after a write of
// another session, the unwatch when the last listener leaves, the queries
// requested again after the server came back and a user signed in, a query
// error as the stream's error, and the one-shot query with its time limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/errors/state_error.h"
#include "core/errors/timeout_error.h"
#include "network/client/remote_query_manager.h"
#include "network/client/sync_client_connection.h"
#include "network/server/support/shop_server_fixture.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;
using testing::runUntil;
using testing::runUntilComplete;

// Exercises a client's live queries from end to end: a write on the server comes back as a
// difference or a whole result, is merged by the manager and reaches each listener's stream. The
// merge is first tested alone on plain rows. The other tests connect a real client to a real
// server that records unwatch requests, and compare what the listeners received with the raw
// messages and the manager's registered query ids. Queries are answered only after a sign-in, and
// timed steps need the shared manual clock to be advanced.
Json row(Json id, std::string name) { return Json{{"id", std::move(id)}, {"name", std::move(name)}}; }

// Reduces rows to their names in order, so that one comparison checks content and order. A row
// without a name counts as an empty string.
Strings namesOf(const QueryRows& rows) {
  Strings names;
  for (const Json& r : rows) names.push_back(r.value("name", ""));
  return names;
}

// Each case applies one difference to a set of rows and compares the resulting names. The rows are
// plain values, so no server is involved.
TEST(ApplyQueryDeltaTest, MergesAddedUpdatedRemovedAndTheServersOrder) {
  const QueryRows abc = {row(1, "A"), row(2, "B"), row(3, "C")};
  const Json added = Json::array({row(4, "D")});
  const Json updated = Json::array({row(2, "B2")});
  struct Case {
    const char* what;
    QueryRows current;
    Json delta;
    Strings expected;
  };
  // In the first case "3" removes the row whose id is the number 3, B becomes B2 through id 2, and
  // D with id 4 goes to the end: A, B2, D. With the order 4, 1, 2 the same changes give D, A, B2.
  // An order that names only 3 and 1 gives C, A and then the unnamed B, so a short order loses no
  // row.
  const std::vector<Case> cases = {
      {"no order: map order, new ids last", abc,
       Json{{"added", added}, {"updated", updated}, {"removed", Json::array({"3"})}}, {"A", "B2", "D"}},
      {"the server's order", abc,
       Json{{"added", added},
            {"updated", updated},
            {"removed", Json::array({"3"})},
            {"orderedIds", Json::array({"4", "1", "2"})}},
       {"D", "A", "B2"}},
      {"ordered ids leave out a row: it follows", abc, Json{{"orderedIds", Json::array({"3", "1"})}},
       {"C", "A", "B"}},
      {"ids compare as text", {row(7, "seven"), row("8", "eight")},
       Json{{"removed", Json::array({"7"})}, {"updated", Json::array({row(8, "eight2")})}}, {"eight2"}},
      {"keyless rows stay last; keyless added rows are dropped",
       {Json{{"name", "loose"}}, row(1, "A")},
       Json{{"added", Json::array({Json{{"name", "dropped"}}, row(2, "B")})}}, {"A", "B", "loose"}},
      {"absent lists change nothing", abc, Json::object(), {"A", "B", "C"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(namesOf(applyQueryDelta(c.current, c.delta)), c.expected);
  }
}

/// A query service that records the unwatch requests it receives.
class RecordingQueryService : public QueryService {
 public:
  using QueryService::QueryService;
  // The id is recorded and the request then passed on, so the server still ends the query as it
  // normally would.
  void handleUnwatchRequest(const std::string& connectionId, const std::string& queryId) override {
    unwatched.push_back(queryId);
    QueryService::handleUnwatchRequest(connectionId, queryId);
  }
  Strings unwatched;
};

// Fixture with a server, one client and its query manager. The shop's own sessions act as the
// other terminals that write.
class RemoteQueryManagerTest : public testing::ShopServerFixture {
 protected:
  void TearDown() override {
    // Listeners go first, while the manager and client behind their streams still exist; the
    // manager follows, and then the client.
    listeners_.clear();
    manager.reset();
    if (client) client->dispose();
    // The disposal only starts the closing handshake, so the loop must run for a moment before the
    // client and server are released.
    testing::runFor(50ms);  // the closing handshake the disposal started
    client.reset();
    ShopServerFixture::TearDown();
  }

  WebSocketServerOptions options() {
    WebSocketServerOptions options;
    options.makeQueryService = [this](std::shared_ptr<AppDatabase> db, QueryService::SendToClient send) {
      // The recorder runs on the test's clock. The member is replaced whenever a server creates
      // its query service, so after a restart it refers to the new server's recorder.
      queries = std::make_shared<RecordingQueryService>(std::move(db), std::move(send), clock);
      return queries;
    };
    return options;
  }

  /// The shop with four products, the server, and a client signed in as
  /// "ana" with its query manager.
  void startSignedIn() {
    startServer(std::nullopt, options());
    addUser("u-ana", "ana", "secret");
    seedShop();
    // With these two rows the shop has four products, the number on which the difference and
    // whole-result steps of the first watch test are built.
    exec("INSERT INTO products (id, name, unitary_price_sell, stock) VALUES ('p3', 'Zumo', 3, 8), "
         "('p4', 'Agua', 1, 30)");
    connectClient();
    // The sign-in must be complete before a test watches anything, because the server refuses
    // queries from a client that is not signed in.
    runUntilComplete(client->authRequest("secret", "ana"));
  }

  // Connects without signing in, which some tests need; startSignedIn() adds the sign-in.
  void connectClient() {
    SyncClientConfig config;
    config.clientName = "Barra";
    config.deviceId = "dev-1";
    config.locale = "es";
    config.serverUrl = "ws://127.0.0.1:" + std::to_string(server->port()) + "/ws";
    config.certificateFingerprint = server->certificateFingerprint();
    client = SyncClient::create(std::move(config), clock);
    // The listener is attached before connecting, so the record starts with the very first
    // message. Tests use positions and totals in this list.
    listeners_.push_back(client->messageStream().listen([this](const SyncMessageV2& m) { messages.push_back(m); }));
    // The manager also exists before the connection, so it sees the client's state changes from
    // the start.
    manager = RemoteQueryManager::create(client, clock);
    runUntilComplete(client->connect());
  }

  void restartServerOnPort(int port) {
    // The old server is disposed before the new one is built, since the new one must take over the
    // same port: the client reconnects to the address fixed in its configuration.
    server->dispose();
    WebSocketServerOptions next = options();
    next.port = port;
    next.dataFolder = folder.path() / "data";
    next.clock = clock;
    server = std::make_unique<WebSocketServer>(
        database, [this](const std::string& id) { connected.push_back(id); },
        [this](const std::string& id) { disconnected.push_back(id); }, std::nullopt, std::move(next));
    runUntilComplete(server->start());
  }

  /// Records everything the stream delivers while the test runs.
  std::shared_ptr<testing::Recorded<QueryRows>> record(const Stream<QueryRows>& stream) {
    // The callbacks share ownership of the record, so it outlives whichever of the test or the
    // subscription ends first. The subscription itself is kept until TearDown, so a recorded
    // stream does not lose this listener in the middle of a test.
    auto recorded = std::make_shared<testing::Recorded<QueryRows>>();
    listeners_.push_back(stream.listen([recorded](const QueryRows& rows) { recorded->values.push_back(rows); },
                                       [recorded](std::exception_ptr e) { recorded->errors.push_back(e); },
                                       [recorded] { recorded->done = true; }));
    return recorded;
  }

  void waitForValues(const testing::Recorded<QueryRows>& recorded, std::size_t count, const std::string& what) {
    // An error also ends the wait, so a failed query is reported at once instead of after five
    // seconds. The assertion leaves only this helper, not the test that called it.
    runUntil([&] { return recorded.values.size() >= count || !recorded.errors.empty(); }, 5s, what);
    ASSERT_TRUE(recorded.errors.empty());
  }

  /// A write from another signed-in session; its result must be a success.
  void writeStockDelta(testing::TestSyncSocket& session, const std::string& commandId, const std::string& productId,
                       double delta) {
    // The command goes through the ordinary sync path of another session, so the watching client
    // learns of the change only from the server.
    const testing::WireOutcome outcome =
        send(session, customCommand(commandId, "product", "applyStockDelta", Json{{"delta", delta}}, productId));
    ASSERT_EQ(outcome.result["success"], true) << outcome.result.dump();
  }

  // Counts from the moment of connection, so the expected figures in the tests are running totals
  // and include the first results.
  std::size_t countOf(SyncMessageV2Type type) const {
    return static_cast<std::size_t>(
        std::count_if(messages.begin(), messages.end(), [type](const SyncMessageV2& m) { return m.type == type; }));
  }

  // Gives the stock as JSON text, where 10.0 and 10 differ, so the number's type is checked as
  // well. An absent row gives "missing", which no stock can equal.
  static std::string stockOf(const QueryRows& rows, const std::string& id) {
    for (const Json& r : rows) {
      if (r["id"] == id) return r["stock"].dump();
    }
    return "missing";
  }

  // Any exception other than a StateError gets a prefix, so comparing the text also checks the
  // type.
  static std::string errorText(const std::exception_ptr& error) {
    try {
      std::rethrow_exception(error);
    } catch (const StateError& e) {
      return e.what();
    } catch (const std::exception& e) {
      return std::string("another error: ") + e.what();
    }
  }

  std::shared_ptr<SyncClient> client;
  std::shared_ptr<RemoteQueryManager> manager;
  std::shared_ptr<RecordingQueryService> queries;
  std::vector<SyncMessageV2> messages;

 private:
  // Holding the subscriptions here keeps them alive; dropping one would count as a listener
  // leaving and could end its query.
  std::vector<Subscription> listeners_;
};

TEST_F(RemoteQueryManagerTest, AWatchFollowsTheServersDifferencesAndWholeResults) {
  startSignedIn();
  testing::TestSyncSocket& till = anaSession();

  const Stream<QueryRows> products = manager->watchQuery("products.all");
  auto first = record(products);
  waitForValues(*first, 1, "the first result");
  const QueryRows initial = first->values[0];
  ASSERT_EQ(initial.size(), 4u);
  EXPECT_EQ(stockOf(initial, "p1"), "10.0");

  // A late listener gets the latest rows at once, before any update.
  auto late = record(products);
  // The loop has not run since the subscription, so these rows were delivered during the call to
  // listen().
  ASSERT_EQ(late->values.size(), 1u);
  EXPECT_EQ(late->values[0], initial);

  // One of four rows changes: the server sends the difference.
  writeStockDelta(till, "cmd_q1", "p1", -1);
  clock->advance(150ms);
  waitForValues(*first, 2, "the difference");
  // One changed row out of four arrives as a difference, and the manager rebuilds all four rows
  // from it.
  EXPECT_EQ(countOf(SyncMessageV2Type::queryDeltaUpdate), 1u);
  const QueryRows merged = first->values[1];
  ASSERT_EQ(merged.size(), 4u);
  EXPECT_EQ(stockOf(merged, "p1"), "9.0");
  for (std::size_t i = 0; i < merged.size(); ++i) EXPECT_EQ(merged[i]["id"], initial[i]["id"]);  // order kept
  EXPECT_EQ(late->values.back(), merged);

  // Three of four: the whole result.
  writeStockDelta(till, "cmd_q2", "p1", -1);
  // The three writes are made before the clock moves, so they reach the listener as a single new
  // result instead of three.
  writeStockDelta(till, "cmd_q3", "p3", -1);
  writeStockDelta(till, "cmd_q4", "p4", -1);
  clock->advance(150ms);
  waitForValues(*first, 3, "the whole result");
  // The total is two: the first result and this one. The single-row change in between came as a
  // difference and is not counted here.
  EXPECT_EQ(countOf(SyncMessageV2Type::queryUpdate), 2u);
  const QueryRows whole = first->values[2];
  // p1 goes from 9 to 8, p3 from 8 to 7 and p4 from 30 to 29, all within the same delivery.
  EXPECT_EQ(stockOf(whole, "p1") + "/" + stockOf(whole, "p3") + "/" + stockOf(whole, "p4"), "8.0/7.0/29.0");
  EXPECT_EQ(late->values.back(), whole);
}

TEST_F(RemoteQueryManagerTest, TheLastListenerLeavingUnwatchesTheQuery) {
  startSignedIn();
  const Stream<QueryRows> toast = manager->watchQuery("getById:product", Json{{"id", "p2"}});
  const Stream<QueryRows> other = manager->watchQuery("getById:product", Json{{"id", "p1"}});
  // The ids come in the order of the watch calls, so ids[0] belongs to p2 and ids[1] to p1.
  const Strings ids = manager->queryIds();
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_NE(ids[0], ids[1]);  // made in the same microsecond, told apart by the counter
  // An id is "q_", the clock's microseconds and a counter. The clock stands still here, so the
  // counter alone keeps the two apart.
  EXPECT_TRUE(ids[0].starts_with("q_" + std::to_string(clock->nowMicroseconds()) + "_"));

  auto a = testing::waitForEmissions(toast, 1);
  ASSERT_EQ(a.values.size(), 1u);  // its subscription ended with the helper: the only listener left
  EXPECT_EQ(a.values[0][0]["id"], "p2");
  // The unwatch has to travel to the server, so its arrival is awaited instead of being checked at
  // once.
  runUntil([&] { return !queries->unwatched.empty(); }, 5s, "the unwatch");
  EXPECT_EQ(queries->unwatched, Strings{ids[0]});
  // Only the query that lost its listener goes; the other one, with the same type but another
  // parameter, stays registered.
  EXPECT_EQ(manager->queryIds(), Strings{ids[1]});

  // A stream nobody listened to keeps its query.
  (void)other;
  // Having no listener is not what ends a query; losing the last one is.
  EXPECT_EQ(manager->queryIds().size(), 1u);
}

TEST_F(RemoteQueryManagerTest, QueriesAreRequestedAgainOnlyOnceSignedInAfterTheServerCameBack) {
  startSignedIn();
  auto results = record(manager->watchQuery("getById:product", Json{{"id", "p2"}}));
  waitForValues(*results, 1, "the first result");
  // The id is noted before the break, to show later that the same query was resumed and not
  // replaced by a new one.
  const std::string queryId = manager->queryIds().at(0);

  const int port = server->port();
  runUntilComplete(server->stop());
  runUntil([&] { return client->state() == SyncClientState::reconnecting; }, 5s, "the break");
  // The break alone sets this flag. It must stay set through the reconnection and is cleared only
  // when the queries have been requested again, after the sign-in.
  EXPECT_TRUE(manager->isResubscribeNeeded());
  restartServerOnPort(port);
  exec("UPDATE products SET stock = 3 WHERE id = 'p2'");  // changed while the client was away
  clock->advance(SyncClient::reconnectDelay(1));  // exactly: a longer step would run the attempt's time limits too
  runUntil([&] { return client->state() == SyncClientState::connected; }, 5s, "the reconnection");

  // Connected but nobody signed in: nothing is requested yet. The server
  // answers in order, so a request sent before the sign-in would have its
  // answer before the sign-in's.
  const std::size_t before = messages.size();
  runUntilComplete(client->authRequest("secret", "ana"));
  ASSERT_GT(messages.size(), before);
  EXPECT_EQ(messages[before].type, SyncMessageV2Type::authResponse);
  waitForValues(*results, 2, "the result after the sign-in");
  EXPECT_FALSE(manager->isResubscribeNeeded());
  // The stock was changed while the client was away, so 3.0 can only come from a fresh result and
  // not from the rows held before the break.
  EXPECT_EQ(results->values[1][0]["stock"], 3.0);
  EXPECT_EQ(manager->queryIds(), Strings{queryId});
  // The search runs backwards to find the latest whole result, the one that followed the sign-in,
  // and not the first result from before the break.
  const auto update = std::find_if(messages.rbegin(), messages.rend(), [](const SyncMessageV2& m) {
    return m.type == SyncMessageV2Type::queryUpdate;
  });
  ASSERT_NE(update, messages.rend());
  EXPECT_EQ((*update->payload)["queryId"], queryId);  // the old id
}

TEST_F(RemoteQueryManagerTest, AQueryErrorIsTheStreamsErrorAndEndsIt) {
  startSignedIn();
  auto results = record(manager->watchQuery("products.everything"));
  // The end is awaited instead of the error, so that both have been delivered when the checks run.
  runUntil([&] { return results->done; }, 5s, "the end of the stream");
  ASSERT_EQ(results->errors.size(), 1u);
  EXPECT_EQ(errorText(results->errors[0]),
            "Query error: Unsupported operation: Unknown queryType: products.everything");
  EXPECT_TRUE(results->values.empty());
  // The failed query is removed although its listener is still subscribed, so there is nothing
  // left to request again after a reconnection.
  EXPECT_TRUE(manager->queryIds().empty());

  try {
    // The one-shot form reports the same failure as a thrown StateError with the same text.
    runUntilComplete(manager->queryOnce("products.everything"));
    ADD_FAILURE() << "no failure";
  } catch (const StateError& e) {
    EXPECT_STREQ(e.what(), "Query error: Unsupported operation: Unknown queryType: products.everything");
  }
  EXPECT_TRUE(manager->queryIds().empty());
}

TEST_F(RemoteQueryManagerTest, QueryOnceGivesTheFirstResultAndEndsTheQuery) {
  startSignedIn();
  const QueryRows rows = runUntilComplete(manager->queryOnce("getById:product", Json{{"id", "p1"}}));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["name"], "Café");
  // The query is already forgotten locally when the call returns, while the unwatch may still be
  // on its way to the server; hence the wait below.
  EXPECT_TRUE(manager->queryIds().empty());
  runUntil([&] { return queries->unwatched.size() == 1; }, 5s, "the unwatch");
}

TEST_F(RemoteQueryManagerTest, QueryOnceWithoutAnAnswerFailsAfterTenSeconds) {
  // Not signed in: the server answers "Authentication required" without a
  // query id, which belongs to no query.
  startServer(std::nullopt, options());
  connectClient();
  struct Outcome {
    bool done = false;
    std::string failure;
  };
  // The outcome is shared with a detached coroutine, so it stays valid even if a failed assertion
  // ends the test first.
  auto outcome = std::make_shared<Outcome>();
  // The lambda captures nothing and receives everything as parameters: a coroutine's frame keeps
  // its parameters, but captures would die with the temporary lambda at the first suspension.
  spawn([](std::shared_ptr<RemoteQueryManager> m, std::shared_ptr<Outcome> out) -> Task<void> {
    try {
      auto asking = m->queryOnce("products.all");
      co_await std::move(asking);
      out->failure = "no failure";
    } catch (const TimeoutError& e) {
      // A time-out is recorded by its bare text and any other exception with a prefix, so the
      // comparison at the end also proves the type.
      out->failure = e.what();
    } catch (const std::exception& e) {
      out->failure = std::string("another error: ") + e.what();
    }
    out->done = true;
  }(manager, outcome));
  runUntil([&] { return countOf(SyncMessageV2Type::error) == 1; }, 5s, "the server's refusal");
  // The refusal names no query, so it ends none, and the call goes on waiting until its own time
  // limit.
  EXPECT_EQ(manager->queryIds().size(), 1u);

  // One millisecond short of the limit the call must still be pending, and the last millisecond
  // ends it.
  clock->advance(RemoteQueryManager::kQueryOnceTimeout - 1ms);
  testing::drainPending();
  EXPECT_FALSE(outcome->done);
  clock->advance(1ms);
  runUntil([&] { return outcome->done; }, 5s, "the time-out");
  EXPECT_EQ(outcome->failure, "queryOnce timeout for products.all");
  EXPECT_TRUE(manager->queryIds().empty());
}

TEST_F(RemoteQueryManagerTest, NothingStaysRegisteredWhenTheRequestCannotBeSent) {
  startServer(std::nullopt, options());
  connectClient();
  // The manager was created for a live connection that is now closed on purpose, so sending the
  // request is the step that fails.
  runUntilComplete(client->disconnect());
  try {
    (void)manager->watchQuery("products.all");
    ADD_FAILURE() << "no failure";
  } catch (const StateError& e) {
    // The watch fails directly in the call, before any stream is returned; the one-shot query
    // below fails when its task is run.
    EXPECT_STREQ(e.what(), "Not connected to server");
  }
  try {
    runUntilComplete(manager->queryOnce("products.all"));
    ADD_FAILURE() << "no failure";
  } catch (const StateError& e) {
    EXPECT_STREQ(e.what(), "Not connected to server");
  }
  // Neither failure may leave an id behind, or the manager would request a query that nobody holds
  // after the next sign-in.
  EXPECT_TRUE(manager->queryIds().empty());
}

}  // namespace
}  // namespace tarvex
