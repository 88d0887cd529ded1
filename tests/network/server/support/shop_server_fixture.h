// SPDX-License-Identifier: MIT
#pragma once
// The real sync server over a small shop, for commands sent over the wire: an
// administrator "ana" (id "u-ana", password "secret"), an open and a closed
// working turn, a coffee sold as it is and a toast made from bread, cash and
// the house account, the cart "Mesa 1" with two coffees on it and its active
// pre-sale, and two kitchen areas. Rows are written straight into the
// database (no change log), as a shop that was already there.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "network/server/support/point_of_sale_shop.h"
#include "network/server/support/sync_server_fixture.h"

namespace tarvex::testing {

/// What a command answered: the change events the sender received before its
/// result, and the result ("commandResult" of the answer).
struct WireOutcome {
  std::vector<Json> events;
  Json result;
};

/// The checkout of "Mesa 1": its two coffees, 1 off, paid in cash.
inline Json checkoutData() {
  return Json{{"items", Json::array({Json{{"productId", "p1"}, {"quantity", 2}, {"price", 2.5}, {"total", 5.0}}})},
              {"subtotal", 5.0},
              {"discount", 1.0},
              {"taxAmount", 0.0},
              {"total", 4.0},
              {"paymentMethod", "cash"},
              {"amountPaid", 5.0},
              {"change", 1.0},
              {"workingTurnId", "t1"},
              {"servedByUserId", "u-ana"},
              {"preSaleId", "ps1"},
              {"cartInstanceId", "c1"}};
}

class ShopServerFixture : public SyncServerFixture {
 protected:
  /// Starts the server, adds "ana" and the shop.
  void startShop() {
    startServer();
    addUser("u-ana", "ana", "secret");
    seedShop();
  }

  void seedShop() {
    for (const std::string& sql : pointOfSaleShopSql("u-ana")) exec(sql);
  }

  /// A custom command as a client writes it.
  static Json customCommand(const std::string& id, const std::string& entityType, const std::string& action,
                            Json data, std::optional<std::string> entityId = std::nullopt) {
    return Json{{"id", id},
                {"type", "custom"},
                {"entityType", entityType},
                {"entityId", entityId ? Json(*entityId) : Json(nullptr)},
                {"data", std::move(data)},
                {"customAction", action},
                {"timestamp", DateTime::now().toIso8601()}};
  }

  /// Sends the command on the session and takes what came up to its result.
  static WireOutcome send(TestSyncSocket& socket, const Json& command) {
    socket.sendMessage("command", Json{{"command", command}});
    WireOutcome outcome;
    outcome.result = socket.nextOfType("commandResult", &outcome.events)["commandResult"];
    return outcome;
  }

  /// A session signed in as "ana" (added by startShop()).
  TestSyncSocket& anaSession() {
    TestSyncSocket& socket = session();
    const Json answer = socket.signIn("ana", "secret");
    EXPECT_EQ(answer["payload"]["success"], true) << answer.dump();
    return socket;
  }

  /// Runs the statements, split at the semicolons outside quotes.
  void exec(const std::string& sql) {
    std::string statement;
    bool quoted = false;
    for (const char c : sql + ";") {
      if (c == '\'') quoted = !quoted;
      if (c != ';' || quoted) {
        statement += c;
        continue;
      }
      if (statement.find_first_not_of(" \n") != std::string::npos) runUntilComplete(database->customStatement(statement));
      statement.clear();
    }
  }

  /// The first column of the first row as text ("" for none or NULL; numbers as SQLite prints them).
  std::string text(std::string sql) {
    const auto rows = runUntilComplete(database->customSelect("SELECT CAST((" + sql + ") AS TEXT)"));
    if (rows.empty() || sqlite::isNull(rows.front().at(0))) return {};
    return std::get<std::string>(rows.front().at(0));
  }

  std::int64_t count(const std::string& table) { return std::stoll(text("SELECT COUNT(*) FROM " + table)); }

  /// The stock of the coffee, the toast and the bread, as "p1/p2/i1".
  std::string stocks() {
    return text("SELECT (SELECT stock FROM products WHERE id = 'p1') || '/' || "
                "(SELECT stock FROM products WHERE id = 'p2') || '/' || (SELECT stock FROM ingredients WHERE id = 'i1')");
  }
};

/// Each change event as "commandType entityType", in the order received.
inline std::vector<std::string> eventKinds(const std::vector<Json>& events) {
  std::vector<std::string> kinds;
  for (const Json& event : events) {
    kinds.push_back(event["payload"]["commandType"].get<std::string>() + " " + event["entityType"].get<std::string>());
  }
  return kinds;
}

}  // namespace tarvex::testing
