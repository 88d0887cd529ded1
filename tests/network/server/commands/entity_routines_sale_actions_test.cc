// SPDX-License-Identifier: MIT
// The custom actions of "sale": checkout, createSale, editSale with its audit
// entry, editSaleReturn and the net sales of a range, run as the mutation
// service runs them.
#include <gtest/gtest.h>

#include <algorithm>

#include <string>

#include "network/server/commands/mutation_policy.h"
#include "network/server/point_of_sale_fixture.h"

namespace tarvex {
namespace {

// Runs the custom actions of "sale" on the point-of-sale fixture's cart, products and turns. Tests
// start from checkoutData, a command that is accepted as it stands, and change one part of it at a
// time. They send it through custom, which gives the result and the reported operations, or
// through failure, which gives the error's text, and then read the tables with text and number.
// Refusals are followed by checks that no sale was written. SaleEditTest builds on this with a
// sale already made.
class SaleActionsTest : public testing::PointOfSaleTest {
 protected:
  // Two coffees and a toast: 2 × 2.5 + 4 = 9, 1 off, 0.5 of tax.
  static Json checkoutData() {
    return Json{{"items", Json::array({Json{{"productId", "p1"}, {"quantity", 2}, {"price", 2.5}, {"total", 5.0}},
                                       Json{{"productId", "p2"}, {"quantity", 1}, {"price", 4}, {"total", 4}}})},
                {"subtotal", 9},
                {"discount", 1},
                {"taxAmount", 0.5},
                {"total", 8.5},
                {"paymentMethod", "cash"},
                {"amountPaid", 10},
                {"change", 1.5},
                {"workingTurnId", "t1"},
                {"servedByUserId", "ana"},
                {"preSaleId", "ps1"},
                {"cartInstanceId", "c1"}};
  }

  int count(const std::string& table) { return static_cast<int>(number("SELECT COUNT(*) FROM " + table)); }
};

TEST_F(SaleActionsTest, ACheckoutWritesTheSaleAndMovesTheCartOn) {
  const auto [result, ops] = custom("sale", "checkout", checkoutData());
  ASSERT_TRUE(result.resultEntityId);
  const std::string saleId = *result.resultEntityId;
  // The checkout opens the cart's next pre-sale and returns its id, so the till can carry on with
  // the same cart.
  const std::string next = result.resultData->at("newPreSaleId").get<std::string>();

  // SQLite writes a REAL joined into text with its decimal point, hence 9.0 and 1.0 for the whole
  // numbers sent.
  EXPECT_EQ(text("SELECT total || '/' || subtotal || '/' || discount || '/' || working_turn_id FROM sales"),
            "8.5/9.0/1.0/t1");
  EXPECT_EQ(count("sale_items"), 2);
  EXPECT_EQ(text("SELECT status || ' ' || sale_id FROM pre_sales WHERE id = 'ps1'"), "paid " + saleId);
  EXPECT_NE(next, "ps1");
  EXPECT_EQ(text("SELECT status || ' ' || cart_instance_id FROM pre_sales WHERE id = '" + next + "'"), "active c1");
  // The turn's sales rise by the stored total; its tax stays as it was.
  EXPECT_DOUBLE_EQ(number("SELECT accumulated_sales FROM working_turns WHERE id = 't1'"), 8.5);
  EXPECT_DOUBLE_EQ(number("SELECT tax_amount FROM working_turns WHERE id = 't1'"), 0);
  // The cart is emptied and its discount removed, or the next customer would start with them.
  EXPECT_EQ(count("cart_items"), 0);
  EXPECT_EQ(text("SELECT COALESCE(discount_type, '-') || ' ' || discount_value FROM cart_instances"), "- 0.0");
  // The stock was reserved by the cart: the checkout takes nothing more.
  EXPECT_DOUBLE_EQ(number("SELECT stock FROM products WHERE id = 'p1'"), 10);
  // Among the rows reported: the new sale, as an update.
  const auto sale = std::find_if(ops.begin(), ops.end(), [&](const Operation& op) {
    return op.entityType == "sale" && op.entityId == saleId;
  });
  ASSERT_NE(sale, ops.end());
  EXPECT_EQ(sale->type, OperationType::update);
}

TEST_F(SaleActionsTest, ASecondCheckoutOfThePreSaleIsRefusedAndWritesNothing) {
  custom("sale", "checkout", checkoutData());
  // The turn is open and the figures are right; the pre-sale's state alone stops the second
  // checkout.
  EXPECT_EQ(failure("sale", "checkout", checkoutData()),
            "No se puede marcar como pagada una pre-venta en estado paid");
  EXPECT_EQ(count("sales"), 1);
  EXPECT_EQ(count("sale_items"), 2);
  // ps1 and the one opened by the first checkout. A third would mean the refused command had
  // written part of its work.
  EXPECT_EQ(count("pre_sales"), 2);
  EXPECT_DOUBLE_EQ(number("SELECT accumulated_sales FROM working_turns WHERE id = 't1'"), 8.5);
}

TEST_F(SaleActionsTest, StockBelowZeroIsRefusedWithTheDataLayersTextAndLeavesStockAlone) {
  // Each case puts one stock below zero, tries the checkout and restores the stock, so the next
  // case fails for its own reason only. The message names the product or the ingredient by its id.
  const struct {
    const char* change;
    const char* undo;
    const char* message;
  } cases[] = {
      {"UPDATE products SET stock = -1 WHERE id = 'p2'", "UPDATE products SET stock = 5 WHERE id = 'p2'",
       "Stock insuficiente: p2"},
      {"UPDATE ingredients SET stock = -0.5 WHERE id = 'i1'", "UPDATE ingredients SET stock = 20 WHERE id = 'i1'",
       "Stock insuficiente: i1"},
  };
  for (const auto& c : cases) {
    exec(c.change);
    // The checkout tests for stock below zero, not for enough to cover its lines, since the cart
    // has already taken them.
    EXPECT_EQ(failure("sale", "checkout", checkoutData()), c.message) << c.change;
    EXPECT_EQ(count("sales"), 0);
    EXPECT_EQ(text("SELECT status FROM pre_sales WHERE id = 'ps1'"), "active");
    EXPECT_EQ(count("cart_items"), 1);
    EXPECT_DOUBLE_EQ(number("SELECT stock FROM products WHERE id = 'p1'"), 10);
    exec(c.undo);
  }
  // A product that is gone fails the same way.
  Json gone = checkoutData();
  gone["items"][1]["productId"] = "p9";
  EXPECT_EQ(failure("sale", "checkout", gone), "Stock insuficiente: p9");
  EXPECT_EQ(count("sales"), 0);
}

TEST_F(SaleActionsTest, AClosedOrUnknownTurnIsRefusedBeforeAnythingIsWritten) {
  Json closed = checkoutData();
  // t0 is a closed turn and t9 is none at all; each has its own message.
  closed["workingTurnId"] = "t0";
  EXPECT_EQ(failure("sale", "checkout", closed), "El turno ya está cerrado");
  Json unknown = checkoutData();
  unknown["workingTurnId"] = "t9";
  EXPECT_EQ(failure("sale", "checkout", unknown), "Turno no encontrado: t9");
  EXPECT_EQ(count("sales"), 0);
  EXPECT_EQ(text("SELECT status FROM pre_sales WHERE id = 'ps1'"), "active");
  EXPECT_DOUBLE_EQ(number("SELECT accumulated_sales FROM working_turns WHERE id = 't0'"), 0);
}

TEST_F(SaleActionsTest, TheServersFiguresAreStoredAndFarOffOnesRefused) {
  // Within a cent the server's own figures are stored.
  Json close = checkoutData();
  // The figures are off by 0.004, 0.01 and 0.005. All are let through, but 9, 8.5 and 5 are what
  // gets stored.
  close["subtotal"] = 9.004;
  close["total"] = 8.51;
  close["items"][0]["total"] = 4.995;
  custom("sale", "checkout", close);
  EXPECT_EQ(text("SELECT subtotal || '/' || total FROM sales"), "9.0/8.5");
  EXPECT_EQ(text("SELECT group_concat(total, ' ') FROM (SELECT total FROM sale_items ORDER BY total)"), "4.0 5.0");

  // A line of 0.125 × 3 counts 0.38: halves go away from zero.
  exec("INSERT INTO pre_sales (id, cart_instance_id, status) VALUES ('ps2', 'c1', 'active')");
  // Both 0.125 and 0.375 are exact in binary, so this is a true half. The command names no
  // pre-sale, which createSale does not ask for.
  const Json halves{{"items", Json::array({Json{{"productId", "p1"}, {"quantity", 3}, {"price", 0.125}, {"total", 0.38}}})},
                    {"subtotal", 0.38}, {"total", 0.38}, {"paymentMethod", "cash"}, {"amountPaid", 0.38},
                    {"change", 0}, {"workingTurnId", "t1"}, {"servedByUserId", "ana"}};
  const std::string saleId = *custom("sale", "createSale", halves).first.resultEntityId;
  EXPECT_DOUBLE_EQ(number("SELECT subtotal FROM sales WHERE id = '" + saleId + "'"), 0.38);

  const char* const keys[] = {"subtotal", "total"};
  for (const char* key : keys) {
    Json off = checkoutData();
    off["preSaleId"] = "ps2";
    // Two cents are past the tolerance: the subtotal becomes 9.02 in one round and the total 8.52
    // in the other.
    off[key] = off[key].get<double>() + 0.02;
    EXPECT_EQ(failure("sale", "checkout", off), "Totales inválidos") << key;
  }
  Json lineOff = checkoutData();
  lineOff["preSaleId"] = "ps2";
  // The line should be 1 × 4 = 4. Subtotal and total are still right, so this shows that lines are
  // checked too.
  lineOff["items"][1]["total"] = 3.5;
  EXPECT_EQ(failure("sale", "checkout", lineOff), "Totales inválidos");
  // A discount above the subtotal is clamped, so its total no longer adds up;
  // a total below zero is no total at all.
  Json discount = checkoutData();
  discount["preSaleId"] = "ps2";
  // Clamped to 9, the discount leaves 9 − 9 + 0.5 = 0.5, which the total of 0 does not match.
  discount["discount"] = 12;
  discount["total"] = 0.0;
  EXPECT_EQ(failure("sale", "checkout", discount), "Totales inválidos");
  // This is 9 − 12 + 0.5, the sum without the clamp. It is refused for its sign, with a different
  // message.
  discount["total"] = -2.5;
  EXPECT_EQ(failure("sale", "checkout", discount), "El total debe ser un número igual o mayor que 0");
  // The accepted checkout and the createSale; none of the refusals added one.
  EXPECT_EQ(count("sales"), 2);
  EXPECT_EQ(text("SELECT status FROM pre_sales WHERE id = 'ps2'"), "active");
}

TEST_F(SaleActionsTest, TheHouseAccountStoresZeroAmountsAsTheDataLayerDoes) {
  // The command still carries the full 8.5, 10 and 1.5; the payment method is what makes the
  // server store zeros and leave the turn's sales alone.
  Json house = checkoutData();
  house["paymentMethod"] = "house";
  custom("sale", "checkout", house);
  EXPECT_EQ(text("SELECT total || '/' || amount_paid || '/' || change FROM sales"), "0.0/0.0/0.0");
  EXPECT_DOUBLE_EQ(number("SELECT accumulated_sales FROM working_turns WHERE id = 't1'"), 0);
}

TEST_F(SaleActionsTest, CommandDataIsReadStrictly) {
  const char* const missing[] = {"items", "total", "paymentMethod", "amountPaid", "change", "workingTurnId",
                                 "servedByUserId", "preSaleId", "cartInstanceId"};
  // One key is removed at a time. Just the presence of an error is checked, not its text.
  for (const char* key : missing) {
    Json data = checkoutData();
    data.erase(key);
    EXPECT_NE(failure("sale", "checkout", data), "") << key;
  }
  Json wrongKind = checkoutData();
  // A number sent as text is not converted.
  wrongKind["items"][0]["quantity"] = "2";
  EXPECT_NE(failure("sale", "checkout", wrongKind), "");
  EXPECT_EQ(count("sales"), 0);
  EXPECT_EQ(failure("sale", "refund", Json::object()), "Unknown sale custom action: refund");
}

// Starts each test from a paid sale and edits it. edit builds the command, and admin is an actor
// whose role may edit records; the default actor is left out where a test wants that refusal.
class SaleEditTest : public SaleActionsTest {
 protected:
  void SetUp() override {
    // Has to come first, as the checkout below needs the fixture's cart and turn.
    SaleActionsTest::SetUp();
    Json untaxed = checkoutData();  // the edit computes tax from the breakdown, which this sale has none of
    untaxed["taxAmount"] = 0;
    // Without tax the figures must be changed together: 9 − 1 = 8, and 10 paid leaves 2.
    untaxed["total"] = 8;
    untaxed["change"] = 2;
    saleId = *custom("sale", "checkout", untaxed).first.resultEntityId;
    // The checkout gives the lines their ids, so they are found by product.
    coffeeLine = text("SELECT id FROM sale_items WHERE product_id = 'p1'");
    toastLine = text("SELECT id FROM sale_items WHERE product_id = 'p2'");
  }

  // The sale as it is, with the coffees' quantity and the amount paid given.
  Json edit(int coffees, double amountPaid) const {
    return Json{{"saleId", saleId},
                {"items", Json::array({Json{{"saleItemId", coffeeLine}, {"productId", "p1"}, {"quantity", coffees},
                                            {"price", 2.5}},
                                       Json{{"saleItemId", toastLine}, {"productId", "p2"}, {"quantity", 1},
                                            {"price", 4}}})},
                {"discountType", "fixed"},
                {"discountValue", 1},
                {"amountPaid", amountPaid},
                {"paymentMethod", "cash"},
                {std::string(kAuditReasonKey), " error de cobro "}};
  }

  std::string saleId, coffeeLine, toastLine;
  const ActorPrincipal admin = principal("ana", UserRole::admin);
};

TEST_F(SaleEditTest, AnEditIsWrittenWithTheServersTotalsAndAudited) {
  const auto [result, ops] = custom("sale", "editSale", edit(3, 20), std::nullopt, admin);
  EXPECT_EQ(result.resultEntityId, saleId);
  ASSERT_TRUE(result.resultData->contains("auditLogId"));
  const std::string logId = result.resultData->at("auditLogId").get<std::string>();
  // 3 × 2.5 + 4 − 1 = 10.5 (the sale had no tax breakdown), change 9.5.
  EXPECT_EQ(text("SELECT total || '/' || change FROM sales"), "10.5/9.5");
  EXPECT_DOUBLE_EQ(number("SELECT stock FROM products WHERE id = 'p1'"), 9);  // one more coffee reserved
  EXPECT_DOUBLE_EQ(number("SELECT accumulated_sales FROM working_turns WHERE id = 't1'"), 10.5);  // 8 + 2.5
  // The brackets make the reason's outer spaces visible: it is stored as sent, not trimmed.
  EXPECT_EQ(text("SELECT entity_id || ' ' || entity_type || ' ' || action || ' ' || user_id || ' ' || user_role || "
                 "' [' || reason || ']' FROM audit_logs WHERE id = '" + logId + "'"),
            saleId + " sale update ana admin [ error de cobro ]");
  const std::string details = text("SELECT details FROM audit_logs");
  // The details are searched as text, so key order and number format count: 8.0 and not 8. The
  // line's 7.50 is 3 × 2.5 with two decimals.
  EXPECT_NE(details.find("\"total\":{\"old\":8.0,\"new\":10.5}"), std::string::npos) << details;
  EXPECT_NE(details.find("Café ×3 7.50"), std::string::npos) << details;

  // Paid below the new total: no change.
  custom("sale", "editSale", edit(4, 5), std::nullopt, admin);
  EXPECT_DOUBLE_EQ(number("SELECT change FROM sales"), 0);
}

TEST_F(SaleEditTest, AnEditThatChangesNothingAuditedWritesNoEntry) {
  // The checkout stored 8 paid 10 with change 2: the same edit changes nothing.
  const auto [result, ops] = custom("sale", "editSale", edit(2, 10), std::nullopt, admin);
  // An empty object, without an auditLogId, tells the sender that nothing was logged.
  EXPECT_EQ(*result.resultData, Json::object());
  EXPECT_EQ(count("audit_logs"), 0);
}

TEST_F(SaleEditTest, ThePolicyAndTheSaleAreCheckedFirst) {
  // A manager's role is not enough to edit a sale.
  EXPECT_EQ(answeredFailure("sale", "editSale", edit(3, 20), std::nullopt, principal("mara", UserRole::manager)),
            "Bad state: Rol sin permiso de edición de registros");
  Json blank = edit(3, 20);
  // A reason made of spaces counts as none.
  blank[std::string(kAuditReasonKey)] = "  ";
  EXPECT_EQ(answeredFailure("sale", "editSale", blank, std::nullopt, admin), "Bad state: Motivo obligatorio");
  // No actor is passed here, unlike in the other calls.
  EXPECT_EQ(answeredFailure("sale", "editSale", edit(3, 20)), "Bad state: No hay actor autenticado");
  Json unknown = edit(3, 20);
  unknown["saleId"] = "nada";
  EXPECT_EQ(answeredFailure("sale", "editSale", unknown, std::nullopt, admin), "Exception: Venta no encontrada");
  EXPECT_DOUBLE_EQ(number("SELECT total FROM sales"), 8);
  EXPECT_EQ(count("audit_logs"), 0);
}

TEST_F(SaleEditTest, AReturnsReasonAndTheRangesNetSales) {
  // Written by SQL with notes, so that the edit has some to clear. The sale's returned_total is
  // not touched by this and is set further down.
  exec("INSERT INTO sale_returns (id, sale_id, total, reason, notes, user_id) VALUES "
       "('r1', '" + saleId + "', 2.5, 'error', 'x', 'ana')");
  // The notes are left out and so become null. A reason outside the known ones, like "broken"
  // below, is refused.
  custom("sale", "editSaleReturn", Json{{"returnId", "r1"}, {"reason", "damaged"}});
  EXPECT_EQ(text("SELECT reason || ' ' || COALESCE(notes, '-') FROM sale_returns"), "damaged -");
  EXPECT_NE(failure("sale", "editSaleReturn", Json{{"returnId", "r1"}, {"reason", "broken"}}), "");

  exec("UPDATE sales SET returned_total = 2.5");
  // Wide enough to take in the sale whenever the test runs.
  const Json range{{"start", "2000-01-01T00:00:00.000"}, {"end", "2100-01-01T00:00:00.000"}};
  const auto [result, ops] = custom("sale", "getTotalSalesByDateRange", range);
  // This action only reads, so its result has data but no entity id.
  EXPECT_EQ(result.resultEntityId, std::nullopt);
  EXPECT_DOUBLE_EQ(result.resultData->at("total").get<double>(), 5.5);  // 8 less the 2.5 returned
  EXPECT_NE(failure("sale", "getTotalSalesByDateRange", Json{{"start", "ayer"}, {"end", "hoy"}}), "");
}

}  // namespace
}  // namespace tarvex
