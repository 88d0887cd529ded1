// SPDX-License-Identifier: MIT
// The point of sale's commands over the wire: a checkout's change events, in
// apply order with consecutive sequence numbers, reach every signed-in
// session before the sender's result; a refused checkout or stock action
// answers its text and writes nothing; a new user leaves the server without
// any secret.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/server/support/shop_server_fixture.h"

namespace tarvex {
namespace {

using Strings = std::vector<std::string>;

class WebSocketServerCheckoutTest : public testing::ShopServerFixture {};

TEST_F(WebSocketServerCheckoutTest, ACheckoutBroadcastsItsAuditEntryAndEightChangesBeforeTheResultAndCannotBeRepeated) {
  startShop();
  testing::TestSyncSocket& till = anaSession();
  testing::TestSyncSocket& other = anaSession();
  testing::TestSyncSocket& notSignedIn = session();

  const testing::WireOutcome done = send(till, customCommand("cmd_checkout", "sale", "checkout", testing::checkoutData()));
  ASSERT_EQ(done.result["success"], true) << done.result.dump();
  const std::string saleId = done.result["resultEntityId"].get<std::string>();
  const std::string nextPreSale = done.result["resultData"]["newPreSaleId"].get<std::string>();

  // What the checkout wrote, after its audit entry, master rows first: the
  // coffee and the turn, the sale and the cart, the paid and the next
  // pre-sale, the cleared cart line and the sale's line.
  ASSERT_EQ(testing::eventKinds(done.events),
            (Strings{"update auditLog", "update product", "update workingTurn", "update sale", "update cartInstance",
                     "update preSale", "update preSale", "delete cartItem", "update saleItem"}));
  const auto entityId = [&](std::size_t i) { return done.events[i]["payload"]["entityId"].get<std::string>(); };
  EXPECT_EQ(done.events[0]["payload"]["data"]["action"], "sale");
  EXPECT_EQ(done.events[0]["payload"]["data"]["entityId"], saleId);
  EXPECT_EQ(entityId(1), "p1");
  EXPECT_EQ(entityId(2), "t1");
  EXPECT_EQ(entityId(3), saleId);
  EXPECT_EQ(entityId(4), "c1");
  EXPECT_EQ(entityId(5), "ps1");
  EXPECT_EQ(entityId(6), nextPreSale);
  EXPECT_EQ(entityId(7), "ci1");
  EXPECT_EQ(done.events[8]["payload"]["data"]["saleId"], saleId);
  EXPECT_EQ(done.events[5]["payload"]["data"]["status"], "paid");
  EXPECT_EQ(done.events[6]["payload"]["data"]["status"], "active");
  EXPECT_EQ(done.events[6]["payload"]["data"]["cartInstanceId"], "c1");
  const std::int64_t firstSeq = done.events.front()["seq"].get<std::int64_t>();
  for (std::size_t i = 0; i < done.events.size(); ++i) EXPECT_EQ(done.events[i]["seq"], firstSeq + i) << i;
  EXPECT_EQ(done.result["seq"], done.events.back()["seq"]);
  EXPECT_EQ(count("sync_logs"), 9);

  const std::vector<Json> atOther = other.takeUntilPong();
  ASSERT_EQ(atOther.size(), 9u);
  for (std::size_t i = 0; i < atOther.size(); ++i) EXPECT_EQ(atOther[i], done.events[i]) << i;
  EXPECT_TRUE(notSignedIn.takeUntilPong().empty());

  // The same pre-sale again, under a new command id: refused, nothing written.
  const std::string stockBefore = stocks();
  const std::string turnBefore = text("SELECT accumulated_sales || '/' || tax_amount FROM working_turns WHERE id = 't1'");
  EXPECT_EQ(turnBefore, "4.0/0.0");
  const testing::WireOutcome again = send(till, customCommand("cmd_checkout_2", "sale", "checkout", testing::checkoutData()));
  EXPECT_EQ(again.result["success"], false);
  EXPECT_EQ(again.result["errorMessage"], "Exception: No se puede marcar como pagada una pre-venta en estado paid");
  EXPECT_TRUE(again.events.empty());
  EXPECT_TRUE(other.takeUntilPong().empty());
  EXPECT_EQ(count("sync_logs"), 9);
  EXPECT_EQ(count("sales"), 1);
  EXPECT_EQ(count("sale_items"), 1);
  EXPECT_EQ(stocks(), stockBefore);
  EXPECT_EQ(text("SELECT accumulated_sales || '/' || tax_amount FROM working_turns WHERE id = 't1'"), turnBefore);
  EXPECT_EQ(text("SELECT status FROM pre_sales WHERE id = '" + nextPreSale + "'"), "active");
}

TEST_F(WebSocketServerCheckoutTest, StockGuardsRefuseWithTheirTextsAndLeaveStockAlone) {
  startShop();
  testing::TestSyncSocket& till = anaSession();
  struct Case {
    const char* before;  // SQL that sets the scene, or nothing
    const char* after;   // SQL that undoes it
    Json command;
    const char* error;
  };
  const Json movementOut{{"entityType", "product"}, {"entityId", "p1"}, {"movementType", "out"},
                         {"quantity", 11},          {"userId", "u-ana"}};
  const Json breadWaste{{"entityType", "ingredient"}, {"entityId", "i1"}, {"reason", "expired"},
                        {"quantity", 21},             {"userId", "u-ana"}};
  const auto plainCommand = [](const char* id, const char* type, const char* entityType, const char* entityId,
                                 Json data) {
    return Json{{"id", id},          {"type", type},        {"entityType", entityType},
                {"entityId", entityId}, {"data", std::move(data)}, {"customAction", nullptr},
                {"timestamp", DateTime::now().toIso8601()}};
  };
  // Each refusal answers the text its path has always answered: the
  // checkout's stock check, a stock action, a guarded delta of a plain write,
  // a cart line's reservation, and a movement's or waste record's own.
  const std::vector<Case> cases = {
      // A line whose stock went below zero since it entered the cart.
      {"UPDATE products SET stock = -1 WHERE id = 'p1'", "UPDATE products SET stock = 10 WHERE id = 'p1'",
       customCommand("cmd_g1", "sale", "checkout", testing::checkoutData()), "Bad state: Stock insuficiente: p1"},
      {nullptr, nullptr, customCommand("cmd_g2", "product", "reserveStock", Json{{"quantity", 6}}, "p2"),
       "Bad state: Stock insuficiente para p2"},
      // The toast itself is there; its bread is not: the toast's decrement goes back too.
      {"UPDATE ingredients SET stock = 2 WHERE id = 'i1'", "UPDATE ingredients SET stock = 20 WHERE id = 'i1'",
       customCommand("cmd_g3", "product", "reserveStock", Json{{"quantity", 3}}, "p2"),
       "Bad state: Stock insuficiente para p2"},
      {nullptr, nullptr, customCommand("cmd_g4", "product", "deductStock", Json{{"quantity", 11}}, "p1"),
       "Bad state: Stock insuficiente para p1"},
      {nullptr, nullptr, customCommand("cmd_g5", "product", "applyStockDelta", Json{{"delta", -10.5}}, "p1"),
       "Bad state: Stock insuficiente para p1"},
      {nullptr, nullptr, customCommand("cmd_g6", "ingredient", "applyStockDelta", Json{{"delta", -21}}, "i1"),
       "Bad state: Stock insuficiente para i1"},
      {nullptr, nullptr, plainCommand("cmd_g9", "update", "product", "p1", Json{{"stockDelta", -11}}),
       "Bad state: Stock insuficiente para producto p1 con delta -11.0"},
      {nullptr, nullptr, plainCommand("cmd_g10", "update", "ingredient", "i1", Json{{"stockDelta", -20.5}}),
       "Bad state: Stock insuficiente para ingrediente i1 con delta -20.5"},
      {nullptr, nullptr,
       plainCommand("cmd_g11", "create", "merma", "m9",
                    Json{{"id", "m9"}, {"entityType", "ingredient"}, {"entityId", "i1"}, {"reason", "expired"},
                         {"quantity", 21}, {"userId", "u-ana"}}),
       "Bad state: Stock insuficiente para ingrediente i1 con delta -21.0"},
      // The cart's line of two coffees raised to thirteen: eleven more than it holds.
      {nullptr, nullptr,
       plainCommand("cmd_g12", "update", "cartItem", "ci1",
                    Json{{"cartItemId", "ci1"}, {"cartInstanceId", "c1"}, {"productId", "p1"}, {"quantity", 13}}),
       "Bad state: Stock insuficiente para reservar 11 de p1"},
      {nullptr, nullptr, customCommand("cmd_g7", "stockMovement", "registerMovement", movementOut),
       "Exception: Stock insuficiente para el producto p1"},
      {nullptr, nullptr, customCommand("cmd_g8", "merma", "createMerma", breadWaste),
       "Exception: Stock insuficiente para el ingrediente i1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command.dump());
    if (c.before) exec(c.before);
    const std::string before = stocks();
    const testing::WireOutcome refused = send(till, c.command);
    EXPECT_EQ(refused.result["success"], false);
    EXPECT_EQ(refused.result["errorMessage"], c.error);
    EXPECT_TRUE(refused.events.empty());
    EXPECT_EQ(stocks(), before);
    if (c.after) exec(c.after);
  }
  EXPECT_EQ(stocks(), "10.0/5.0/20.0");
  EXPECT_EQ(count("sync_logs"), 0);
  EXPECT_EQ(count("sales") + count("stock_movements") + count("mermas"), 0);
  EXPECT_EQ(text("SELECT status FROM pre_sales WHERE id = 'ps1'"), "active");
  EXPECT_EQ(count("cart_items"), 1);
}

// Whether any object inside holds one of the keys.
bool holdsSecret(const Json& value) {
  if (value.is_object()) {
    for (const auto& [key, inner] : value.items()) {
      if (key == "password" || key == "pin" || key == "token" || holdsSecret(inner)) return true;
    }
  }
  if (value.is_array()) {
    for (const Json& inner : value) {
      if (holdsSecret(inner)) return true;
    }
  }
  return false;
}

TEST_F(WebSocketServerCheckoutTest, ANewUserLeavesTheServerWithoutPasswordPinOrToken) {
  startShop();
  testing::TestSyncSocket& admin = anaSession();
  testing::TestSyncSocket& other = anaSession();
  const Json data{{"id", "u-bea"},       {"name", "bea"},         {"password", "clave-de-bea"}, {"pin", "1234"},
                  {"token", "tok-bea"}, {"role", "cashier"},     {"modules", Json::array({"pos"})}};
  admin.sendMessage("command", Json{{"command", customCommand("cmd_user", "user", "createUser", data)}});
  std::vector<Json> events;
  const Json answer = admin.nextOfType("commandResult", &events);
  ASSERT_EQ(answer["commandResult"]["success"], true) << answer.dump();
  EXPECT_EQ(answer["commandResult"]["resultEntityId"], "u-bea");
  EXPECT_EQ(testing::eventKinds(events), (Strings{"update auditLog", "update user"}));
  EXPECT_EQ(events[1]["payload"]["data"]["name"], "bea");
  EXPECT_EQ(events[1]["payload"]["data"]["modules"], Json::array({"pos"}));
  const std::vector<Json> atOther = other.takeUntilPong();
  ASSERT_EQ(atOther.size(), 2u);
  for (const Json& message : {answer, events[0], events[1], atOther[0], atOther[1]}) {
    EXPECT_FALSE(holdsSecret(message)) << message.dump();
    EXPECT_EQ(message.dump().find("clave-de-bea"), std::string::npos);
  }
  // The new user signs in with the password it was given.
  testing::TestSyncSocket& bea = session();
  EXPECT_EQ(bea.signIn("bea", "clave-de-bea")["payload"]["success"], true);
}

}  // namespace
}  // namespace tarvex
