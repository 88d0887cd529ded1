// SPDX-License-Identifier: MIT
// A working turn's sales totals are the server's: it adds each sale at
// checkout, and what a client sends never rewrites them, whoever sends it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "core/l10n/app_exception.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/refusal.h"
#include "network/server/support/shop_server_fixture.h"

namespace tarvex {
namespace {

class TurnSalesTotalsTest : public testing::ShopServerFixture {};

Json turnCommand(const std::string& id, const std::string& type, Json data) {
  return Json{{"id", id},
              {"type", type},
              {"entityType", "workingTurn"},
              {"entityId", data["id"]},
              {"data", std::move(data)},
              {"customAction", nullptr},
              {"timestamp", DateTime::now().toIso8601()}};
}

TEST_F(TurnSalesTotalsTest, NoClientDataRewritesATurnsSalesOrTax) {
  startShop();
  addUser("u-mozo", "mozo", "secret", UserRole::waiter);
  exec("INSERT INTO permissions (id, user_id, module) VALUES ('m1', 'u-mozo', 'pos')");
  exec("UPDATE working_turns SET accumulated_sales = 40, tax_amount = 3.5 WHERE id = 't1'");
  testing::TestSyncSocket& admin = anaSession();
  testing::TestSyncSocket& waiter = session();
  ASSERT_EQ(waiter.signIn("mozo", "secret")["payload"]["success"], true);
  const auto succeeded = [](const testing::WireOutcome& outcome) {
    EXPECT_EQ(outcome.result["success"], true) << outcome.result.dump();
  };

  // An administrator's edit of the turn, with its reason: the notes change, the totals stay.
  succeeded(send(admin, turnCommand("cmd_edit", "update",
                              Json{{"id", "t1"}, {"notes", "revisado"}, {"accumulatedSales", 999},
                                   {"taxAmount", 0}, {"auditReason", "corrige"}})));
  EXPECT_EQ(text("SELECT accumulated_sales || ' ' || tax_amount || ' ' || notes FROM working_turns WHERE id = 't1'"),
            "40.0 3.5 revisado");

  // Closing keeps the tax the turn's sales accumulated, even when the close names another.
  succeeded(send(admin, customCommand("cmd_close", "workingTurn", "closeTurn",
                                      Json{{"declaredCash", 40}, {"closedByUserId", "u-ana"}, {"taxAmount", 0}}, "t1")));
  EXPECT_EQ(text("SELECT accumulated_sales || ' ' || tax_amount || ' ' || (end_time IS NOT NULL) FROM working_turns "
                 "WHERE id = 't1'"),
            "40.0 3.5 1");
}

// A terminal that writes a turn as a plain row keeps the rules of opening one.
TEST_F(TurnSalesTotalsTest, APlainCreateOfATurnKeepsTheRulesOfOpeningOne) {
  startShop();
  addUser("u-mozo", "mozo", "secret", UserRole::waiter);
  addUser("u-caja", "caja", "secret", UserRole::cashier);
  exec("INSERT INTO permissions (id, user_id, module) VALUES ('m1', 'u-mozo', 'pos'), ('m2', 'u-caja', 'pos')");
  testing::TestSyncSocket& admin = anaSession();
  testing::TestSyncSocket& waiter = session();
  ASSERT_EQ(waiter.signIn("mozo", "secret")["payload"]["success"], true);
  testing::TestSyncSocket& cashier = session();
  ASSERT_EQ(cashier.signIn("caja", "secret")["payload"]["success"], true);
  const auto newTurn = [](const std::string& userId) {
    return Json{{"id", "t9"}, {"userId", userId}, {"startTime", "2026-03-01T08:00:00.000"},
                {"initialCash", 10}, {"accumulatedSales", 500}};
  };
  const auto refused = [&](testing::TestSyncSocket& socket, const std::string& userId, const std::string& commandId) {
    const testing::WireOutcome outcome = send(socket, turnCommand(commandId, "create", newTurn(userId)));
    EXPECT_EQ(outcome.result["success"], false) << outcome.result.dump();
    EXPECT_EQ(text("SELECT COUNT(*) FROM working_turns WHERE id = 't9'"), "0");
    return outcome.result.value("errorMessage", std::string());
  };

  // The wire's error texts carry their kind's prefix ("Bad state: ").
  EXPECT_THAT(refused(waiter, "u-mozo", "cmd_waiter"),  // a waiter opens no turn
              ::testing::EndsWith(AppException::unauthorized().message()));
  EXPECT_THAT(refused(cashier, "u-caja", "cmd_second"),  // t1 is still open
              ::testing::EndsWith(Refusal(RefusalKind::turnAlreadyOpen).message(*currentL10n())));

  const testing::WireOutcome closed = send(
      admin, customCommand("cmd_close", "workingTurn", "closeTurn", Json{{"declaredCash", 40}, {"closedByUserId", "u-ana"}}, "t1"));
  ASSERT_EQ(closed.result["success"], true) << closed.result.dump();
  // Now the cashier's turn opens under the cashier, from nothing sold, whatever its data says.
  const testing::WireOutcome opened = send(cashier, turnCommand("cmd_new", "create", newTurn("u-caja")));
  ASSERT_EQ(opened.result["success"], true) << opened.result.dump();
  EXPECT_EQ(text("SELECT opened_by_user_id || ' ' || accumulated_sales || ' ' || initial_cash FROM working_turns "
                 "WHERE id = 't9'"),
            "u-caja 0.0 10.0");
}

}  // namespace
}  // namespace tarvex
