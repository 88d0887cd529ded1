// SPDX-License-Identifier: MIT
// The real sync server over a small shop and two client terminals, each with
// its own database file and container: a checkout sent by one is stored once
// and reaches the other's replica; a catalog edit on the server reaches both
// through their live queries and their replicas; a terminal that was away
// while the other sold catches up by delta, or by snapshot when the server's
// change log no longer reaches back to its cursor.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "network/client/remote_query_manager.h"
#include "network/providers/client_command_gateway.h"
#include "network/providers/replica_change_events.h"
#include "network/providers/sync_client_terminal.h"
#include "network/server/support/shop_server_fixture.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using testing::runUntil;
using testing::runUntilComplete;
using testing::SyncClientTerminal;

/// What a checkout of "Mesa 1" leaves, read through `text`: the sale's total,
/// its lines, the paid and the next pre-sale, the coffee's stock and the
/// cart's lines.
template <typename Text>
std::string checkoutView(Text&& text, const std::string& saleId, const std::string& nextPreSale) {
  return text("SELECT total FROM sales WHERE id = '" + saleId + "'") + " | " +
         text("SELECT group_concat(product_id || 'x' || quantity) FROM sale_items WHERE sale_id = '" + saleId + "'") +
         " | " + text("SELECT status || '/' || IFNULL(sale_id, '') FROM pre_sales WHERE id = 'ps1'") + " | " +
         text("SELECT status || '/' || cart_instance_id FROM pre_sales WHERE id = '" + nextPreSale + "'") + " | " +
         text("SELECT stock FROM products WHERE id = 'p1'") + " | " + text("SELECT COUNT(*) FROM cart_items");
}

/// The name of the row `id` among a live query's rows ("" when absent).
std::string nameIn(const QueryRows& rows, const std::string& id) {
  for (const Json& row : rows) {
    if (row.value("id", Json()) == id) return row.value("name", "");
  }
  return {};
}

class SyncEndToEndTest : public testing::ShopServerFixture {
 protected:
  void SetUp() override {
    startShop();
    a = std::make_unique<SyncClientTerminal>(folder.path() / "a");
    b = std::make_unique<SyncClientTerminal>(folder.path() / "b");
    a->signInAndLoad(chosen(), "ana", "secret");
    b->signInAndLoad(chosen(), "ana", "secret");
  }

  void TearDown() override {
    a.reset();
    b.reset();
    ShopServerFixture::TearDown();
  }

  ChosenSyncServer chosen() const {
    return {"ws://127.0.0.1:" + std::to_string(server->port()) + "/ws", "Caja", server->certificateFingerprint()};
  }

  /// The checkout of "Mesa 1" through the terminal's session gateway; its result.
  static CommandResult checkoutThrough(SyncClientTerminal& terminal) {
    const CommandResult result = runUntilComplete(
        terminal.holder()->commandGateway()->sendCommand(Command::custom("checkout", "sale", testing::checkoutData())));
    EXPECT_TRUE(result.success) << result.errorMessage.value_or("");
    return result;
  }

  std::string serverView(const CommandResult& checkout) {
    return checkoutView([this](const std::string& sql) { return text(sql); }, checkout.resultEntityId.value_or(""),
                        checkout.resultData.value_or(Json::object()).value("newPreSaleId", ""));
  }
  static std::string replicaView(SyncClientTerminal& terminal, const CommandResult& checkout) {
    return checkoutView([&](const std::string& sql) { return terminal.text(sql); },
                        checkout.resultEntityId.value_or(""),
                        checkout.resultData.value_or(Json::object()).value("newPreSaleId", ""));
  }

  std::int64_t serverLastSeq() { return std::stoll(text("SELECT IFNULL(MAX(id), 0) FROM sync_logs")); }

  void waitUntilCaughtUp(SyncClientTerminal& terminal) {
    runUntil([&] { return terminal.settled() && terminal.holder()->lastAppliedSequence() == serverLastSeq(); }, 5s,
             "the terminal to catch up");
  }

  std::unique_ptr<SyncClientTerminal> a;
  std::unique_ptr<SyncClientTerminal> b;
};

TEST_F(SyncEndToEndTest, ACheckoutFromOneTerminalIsStoredOnceAndReachesTheOthersReplica) {
  int cartRefreshesAtB = 0;
  const Subscription refreshing = b->container->read(replicaChangeEventsProvider)->cartsChanged().listen(
      [&](std::monostate) { ++cartRefreshesAtB; });
  // The two coffees' stock is taken as they enter the cart; the checkout only checks it.
  const CommandResult reserved = runUntilComplete(a->holder()->commandGateway()->sendCommand(
      Command::custom("reserveStock", "product", Json{{"quantity", 2}}, "p1")));
  ASSERT_TRUE(reserved.success) << reserved.errorMessage.value_or("");
  const CommandResult checkout = checkoutThrough(*a);
  ASSERT_TRUE(checkout.resultEntityId.has_value());
  waitUntilCaughtUp(*b);
  waitUntilCaughtUp(*a);

  EXPECT_EQ(serverView(checkout), "4.0 | p1x2 | paid/" + *checkout.resultEntityId + " | active/c1 | 8.0 | 0");
  EXPECT_EQ(replicaView(*b, checkout), serverView(checkout));
  EXPECT_EQ(replicaView(*a, checkout), serverView(checkout));
  EXPECT_EQ(count("sales"), 1);
  EXPECT_EQ(count("sale_items"), 1);
  EXPECT_EQ(count("sync_logs"), 11);  // the reservation and the checkout's eight, each command's audit entry first
  EXPECT_EQ(b->text("SELECT COUNT(*) FROM sales"), "1");
  EXPECT_EQ(b->snapshots + b->deltaPages, 0);  // by change events alone
  EXPECT_GT(cartRefreshesAtB, 0);  // its sales screen rebuilds the carts
  EXPECT_TRUE(a->holder()->commandGateway()->timedOutCommandIds().empty());
}

TEST_F(SyncEndToEndTest, ACatalogEditOnTheServerReachesBothTerminalsLiveQueriesAndReplicas) {
  std::optional<QueryRows> atA;
  std::optional<QueryRows> atB;
  const Subscription watchingA =
      a->holder()->queryManager()->watchQuery("products.all").listen([&](const QueryRows& rows) { atA = rows; });
  const Subscription watchingB =
      b->holder()->queryManager()->watchQuery("products.all").listen([&](const QueryRows& rows) { atB = rows; });
  runUntil([&] { return atA && atB; }, 5s, "the first results");
  EXPECT_EQ(nameIn(*atA, "p1"), "Café");
  EXPECT_EQ(nameIn(*atB, "p1"), "Café");

  testing::TestSyncSocket& backOffice = anaSession();
  const Json edit{{"id", "cmd_edit_p1"},
                  {"type", "update"},
                  {"entityType", "product"},
                  {"entityId", "p1"},
                  {"data", Json{{"name", "Café solo"}, {"unitaryPriceSell", 2.8}}},
                  {"customAction", nullptr},
                  {"timestamp", DateTime::now().toIso8601()}};
  const testing::WireOutcome edited = send(backOffice, edit);
  ASSERT_EQ(edited.result["success"], true) << edited.result.dump();

  clock->advance(150ms);  // the server's debounce of live queries
  runUntil([&] { return nameIn(*atA, "p1") == "Café solo" && nameIn(*atB, "p1") == "Café solo"; }, 5s,
           "the live queries' new results");
  EXPECT_EQ(nameIn(*atA, "p2"), "Tostada");
  EXPECT_EQ(atA->size(), 2u);
  EXPECT_EQ(atB->size(), 2u);

  waitUntilCaughtUp(*a);
  waitUntilCaughtUp(*b);
  for (SyncClientTerminal* terminal : {a.get(), b.get()}) {
    EXPECT_EQ(terminal->text("SELECT name || '/' || unitary_price_sell FROM products WHERE id = 'p1'"), "Café solo/2.8");
  }
}

TEST_F(SyncEndToEndTest, ATerminalAwayWhileTheOtherSellsCatchesUpByDeltaAfterItComesBack) {
  a->breakConnection();
  const CommandResult checkout = checkoutThrough(*b);
  EXPECT_EQ(a->text("SELECT COUNT(*) FROM sales"), "0");
  a->reconnect();
  waitUntilCaughtUp(*a);

  EXPECT_EQ(a->deltaPages, 1);
  EXPECT_EQ(a->snapshots, 0);
  EXPECT_EQ(replicaView(*a, checkout), serverView(checkout));
  EXPECT_EQ(count("sales"), 1);
  ASSERT_EQ(server->currentClients().size(), 2u);
  for (const auto& client : server->currentClients()) EXPECT_EQ(client.userName, "ana");
}

TEST_F(SyncEndToEndTest, AStaleCursorAfterTheServersLogWasPrunedFallsBackToASnapshot) {
  a->breakConnection();
  const CommandResult checkout = checkoutThrough(*b);
  // The server keeps only the newest entry: the one after a's cursor is gone.
  exec("DELETE FROM sync_logs WHERE id < (SELECT MAX(id) FROM sync_logs)");
  ASSERT_GT(std::stoll(text("SELECT MIN(id) FROM sync_logs")), a->holder()->lastAppliedSequence() + 1);
  a->reconnect();
  runUntil([&] { return a->snapshots == 1; }, 5s, "the snapshot instead of the delta");
  waitUntilCaughtUp(*a);

  EXPECT_EQ(a->deltaPages, 0);
  EXPECT_EQ(replicaView(*a, checkout), serverView(checkout));
  EXPECT_EQ(a->holder()->lastAppliedSequence(), serverLastSeq());
}

}  // namespace
}  // namespace tarvex
