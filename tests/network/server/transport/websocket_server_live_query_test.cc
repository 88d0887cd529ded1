// SPDX-License-Identifier: MIT
// Live queries as a client meets them: the first result at once; after a
// write to a table the query reads, a re-run 150 ms later with the rows that
// changed when few did and the whole result when most did; nothing after a
// write elsewhere; an unwatch that ends only the sender's subscription.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/server/support/shop_server_fixture.h"

namespace tarvex {
namespace {

using Strings = std::vector<std::string>;
using namespace std::chrono_literals;

class WebSocketServerLiveQueryTest : public testing::ShopServerFixture {
 protected:
  void watch(testing::TestSyncSocket& socket, const std::string& queryId, const std::string& queryType,
             Json params = Json::object()) {
    socket.sendMessage("watchQueryRequest",
                       Json{{"payload", Json{{"queryId", queryId}, {"queryType", queryType}, {"params", params}}}});
  }

  /// A command from the session; its result must be a success.
  void write(testing::TestSyncSocket& socket, const Json& command) {
    const testing::WireOutcome outcome = send(socket, command);
    ASSERT_EQ(outcome.result["success"], true) << outcome.result.dump();
  }

  Json stockDelta(const std::string& commandId, const std::string& productId, double delta) {
    return customCommand(commandId, "product", "applyStockDelta", Json{{"delta", delta}}, productId);
  }

  static Json plainCreate(const std::string& commandId, const std::string& entityType, Json data) {
    const std::string id = data["id"].get<std::string>();
    return Json{{"id", commandId},   {"type", "create"},      {"entityType", entityType},
                {"entityId", id},    {"data", std::move(data)}, {"customAction", nullptr},
                {"timestamp", DateTime::now().toIso8601()}};
  }

  static Strings ids(const Json& rows) {
    Strings out;
    for (const Json& row : rows) out.push_back(row["id"].get<std::string>());
    return out;
  }

  /// The next message that is not a change event.
  static Json nextQueryMessage(testing::TestSyncSocket& socket) {
    for (;;) {
      Json message = socket.next();
      if (message["type"] != "changeEvent") return message;
    }
  }

  /// Whatever query messages are waiting (the loop pumped up to a pong).
  static std::vector<Json> queryMessages(testing::TestSyncSocket& socket) {
    std::vector<Json> out;
    for (Json& message : socket.takeUntilPong()) {
      if (message["type"] != "changeEvent") out.push_back(std::move(message));
    }
    return out;
  }
};

TEST_F(WebSocketServerLiveQueryTest, AChangeReRunsTheQueryAfterTheDebounceWithTheDifferenceOrTheWholeResult) {
  startShop();
  exec("INSERT INTO products (id, name, unitary_price_sell, stock) VALUES ('p3', 'Zumo', 3, 8), ('p4', 'Agua', 1, 30)");
  testing::TestSyncSocket& till = anaSession();

  watch(till, "all", "products.all");
  const Json first = till.next();
  ASSERT_EQ(first["type"], "queryUpdate") << first.dump();
  EXPECT_EQ(first["payload"]["queryId"], "all");
  EXPECT_EQ(first["payload"]["updateSeq"], 0);
  const Strings order = ids(first["payload"]["rows"]);
  ASSERT_EQ(order.size(), 4u);

  // One of four rows changes: its new form, and every id in order.
  write(till, stockDelta("cmd_l1", "p1", -1));
  clock->advance(149ms);
  EXPECT_TRUE(queryMessages(till).empty());
  clock->advance(1ms);
  const Json delta = nextQueryMessage(till);
  ASSERT_EQ(delta["type"], "queryDeltaUpdate") << delta.dump();
  EXPECT_EQ(delta["payload"]["queryId"], "all");
  ASSERT_EQ(delta["payload"]["updated"].size(), 1u);
  EXPECT_EQ(delta["payload"]["updated"][0]["id"], "p1");
  EXPECT_EQ(delta["payload"]["updated"][0]["stock"], 9.0);
  EXPECT_EQ(delta["payload"]["added"], Json::array());
  EXPECT_EQ(delta["payload"]["removed"], Json::array());
  EXPECT_EQ(delta["payload"]["updateSeq"], 0);
  EXPECT_EQ(delta["payload"]["orderedIds"], Json(order));
  EXPECT_TRUE(queryMessages(till).empty());

  // Three of four in one burst of writes: one re-run, the whole result.
  write(till, stockDelta("cmd_l2", "p1", -1));
  write(till, stockDelta("cmd_l3", "p3", -1));
  write(till, stockDelta("cmd_l4", "p4", -1));
  clock->advance(150ms);
  const Json full = nextQueryMessage(till);
  ASSERT_EQ(full["type"], "queryUpdate") << full.dump();
  EXPECT_EQ(ids(full["payload"]["rows"]), order);
  EXPECT_TRUE(queryMessages(till).empty());
}

TEST_F(WebSocketServerLiveQueryTest, AWriteToAnotherTableDoesNotReRunTheQuery) {
  startShop();
  exec("INSERT INTO suppliers (id, name) VALUES ('sup1', 'Harinas Sur'), ('sup2', 'Lácteos Norte'), "
       "('sup3', 'Cafés del Valle')");
  testing::TestSyncSocket& office = anaSession();
  watch(office, "bread", "ingredients.all");
  ASSERT_EQ(office.next()["type"], "queryUpdate");
  watch(office, "suppliers", "suppliers.all");
  const Json suppliers = office.next();
  ASSERT_EQ(suppliers["type"], "queryUpdate");
  ASSERT_EQ(suppliers["payload"]["rows"].size(), 3u);

  // Let the cached results expire, then change the bread behind the server's
  // back: a re-run of the ingredients would show it, and would come first
  // (the queries re-run in the order they were first watched).
  clock->advance(6s);
  exec("UPDATE ingredients SET stock = 7 WHERE id = 'i1'");
  write(office, plainCreate("cmd_s1", "supplier", Json{{"id", "sup4"}, {"name", "Aguas Claras"}}));
  clock->advance(150ms);
  const Json added = nextQueryMessage(office);
  EXPECT_EQ(added["type"], "queryDeltaUpdate") << added.dump();
  EXPECT_EQ(added["payload"]["queryId"], "suppliers");
  EXPECT_EQ(ids(added["payload"]["added"]), (Strings{"sup4"}));
  EXPECT_EQ(added["payload"]["orderedIds"].size(), 4u);

  // A write to the ingredients re-runs their query, which now sees both changes.
  write(office, customCommand("cmd_s2", "ingredient", "increaseStock", Json{{"quantity", 1}}, "i1"));
  clock->advance(150ms);
  const Json bread = nextQueryMessage(office);
  EXPECT_EQ(bread["payload"]["queryId"], "bread");
  EXPECT_EQ(bread["type"], "queryUpdate");  // one row of one: the whole result
  EXPECT_EQ(bread["payload"]["rows"][0]["stock"], 8.0);
  EXPECT_TRUE(queryMessages(office).empty());
}

TEST_F(WebSocketServerLiveQueryTest, AnUnwatchEndsOnlyTheSendersSubscription) {
  startShop();
  testing::TestSyncSocket& a = anaSession();
  testing::TestSyncSocket& b = anaSession();
  for (testing::TestSyncSocket* socket : {&a, &b}) {
    watch(*socket, "q", "getById:product", Json{{"id", "p2"}});
    const Json first = socket->next();
    ASSERT_EQ(first["type"], "queryUpdate") << first.dump();
    EXPECT_EQ(ids(first["payload"]["rows"]), (Strings{"p2"}));
  }
  watch(b, "bread", "filterByName:ingredient", Json{{"query", "pa"}});
  const Json bread = b.next();
  ASSERT_EQ(bread["type"], "queryUpdate");
  EXPECT_EQ(ids(bread["payload"]["rows"]), (Strings{"i1"}));

  a.sendMessage("unwatchQueryRequest", Json{{"payload", Json{{"queryId", "q"}}}});
  // A toast reserved: the toast and its bread change.
  write(a, customCommand("cmd_u1", "product", "reserveStock", Json{{"quantity", 1}}, "p2"));
  clock->advance(150ms);
  const Json toast = nextQueryMessage(b);
  EXPECT_EQ(toast["payload"]["queryId"], "q");
  EXPECT_EQ(toast["payload"]["rows"][0]["stock"], 4.0);
  const Json bread2 = nextQueryMessage(b);
  EXPECT_EQ(bread2["payload"]["queryId"], "bread");
  EXPECT_EQ(bread2["payload"]["rows"][0]["stock"], 19.0);
  // Both re-runs are over: whatever they sent the first session is there by now.
  EXPECT_TRUE(queryMessages(a).empty());
  EXPECT_TRUE(queryMessages(b).empty());

  // An unknown query name answers an error that names the query id.
  watch(a, "nope", "products.everything");
  const Json error = a.next();
  EXPECT_EQ(error["type"], "error");
  EXPECT_EQ(error["errorMessage"], "Query error: Unsupported operation: Unknown queryType: products.everything");
  EXPECT_EQ(error["payload"]["queryId"], "nope");
}

}  // namespace
}  // namespace tarvex
