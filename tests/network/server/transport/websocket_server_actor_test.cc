// SPDX-License-Identifier: MIT
// Who did it is the session's user, whatever the data says: an
// administrator's waste record, purchase, return, stock movement, expense and
// checkout that name a cashier are stored under the administrator, and so is
// their audit entry.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/server/support/shop_server_fixture.h"

namespace tarvex {
namespace {

// Sends a table of commands through one signed-in session, each naming `u-caja` as the user, and
// reads the stored rows back with SQL. Each command must succeed before its row and the audit log
// are checked. The cases share one database, so rows from earlier commands and from the setup are
// still there when a later query runs.
class WebSocketServerActorTest : public testing::ShopServerFixture {};

TEST_F(WebSocketServerActorTest, AnAdministratorsRecordsNamingAnotherUserAreStoredUnderTheAdministrator) {
  startShop();
  addUser("u-caja", "caja", "secret", UserRole::cashier);
  // The return needs a sale to refer to: `s1` has one line, `si1`, of two `p1` at 2.5, 5 in all,
  // and the return case takes back one of the two.
  exec("INSERT INTO sales (id, total, amount_paid, change, subtotal, payment_method, working_turn_id, "
       "served_by_user_id) VALUES ('s1', 5, 5, 0, 5, 'cash', 't1', 'u-ana'); "
       "INSERT INTO sale_items (id, sale_id, product_id, quantity, price, total) VALUES ('si1', 's1', 'p1', 2, 2.5, 5)");
  testing::TestSyncSocket& admin = anaSession();

  Json checkout = testing::checkoutData();
  // A checkout names its user under `servedByUserId`, where the other commands use `userId`.
  checkout["servedByUserId"] = "u-caja";
  Json expense{{"id", "e1"}, {"category", "Luz"}, {"description", "Factura"}, {"amount", 40.0}, {"userId", "u-caja"}};
  struct Case {
    Json command;
    // Must single out the new row: `s1` already names `u-ana`, so the checkout's query leaves it
    // out, or the old sale could satisfy the check.
    std::string storedUser;  // SQL: the user the new row names
  };
  const std::vector<Case> cases = {
      {customCommand("cmd_waste", "merma", "createMerma",
                     Json{{"entityType", "product"}, {"entityId", "p1"}, {"reason", "expired"}, {"quantity", 1},
                          {"userId", "u-caja"}}),
       "SELECT user_id FROM mermas"},
      {customCommand("cmd_purchase", "purchase", "createPurchase",
                     Json{{"items", Json::array({Json{{"ingredientId", "i1"}, {"quantity", 2}, {"unitaryPriceBuy", 1.5}}})},
                          {"userId", "u-caja"},
                          {"workingTurnId", "t1"}}),
       "SELECT user_id FROM purchases"},
      {customCommand("cmd_return", "return", "createReturn",
                     Json{{"items", Json::array({Json{{"saleItemId", "si1"}, {"quantity", 1}}})},
                          {"saleId", "s1"},
                          {"reason", "damaged"},
                          {"userId", "u-caja"}}),
       "SELECT user_id FROM sale_returns"},
      {customCommand("cmd_movement", "stockMovement", "registerMovement",
                     Json{{"entityType", "ingredient"}, {"entityId", "i1"}, {"movementType", "in_"}, {"quantity", 1},
                          {"userId", "u-caja"}}),
       "SELECT user_id FROM stock_movements WHERE movement_type = 'in_'"},
      {Json{{"id", "cmd_expense"}, {"type", "create"}, {"entityType", "expense"}, {"entityId", "e1"},
            {"data", expense}, {"customAction", nullptr}, {"timestamp", DateTime::now().toIso8601()}},
       "SELECT user_id FROM expenses"},
      {customCommand("cmd_checkout", "sale", "checkout", checkout),
       "SELECT served_by_user_id FROM sales WHERE id <> 's1'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command.dump());
    const testing::WireOutcome outcome = send(admin, c.command);
    // A refused command leaves no new row to read, so the test ends here.
    ASSERT_EQ(outcome.result["success"], true) << outcome.result.dump();
    EXPECT_EQ(text(c.storedUser), "u-ana");
    // Covers the whole log so far: one entry under the cashier would add `u-caja` to the joined
    // text, and an empty log would not give `u-ana` either.
    EXPECT_EQ(text("SELECT group_concat(DISTINCT user_id) FROM audit_logs"), "u-ana");
  }
  // These counts look at every row, whatever its movement type, not only at the one read in the
  // loop.
  EXPECT_EQ(text("SELECT COUNT(*) FROM mermas WHERE user_id = 'u-caja'"), "0");
  EXPECT_EQ(text("SELECT COUNT(*) FROM stock_movements WHERE user_id = 'u-caja'"), "0");
}

}  // namespace
}  // namespace tarvex
