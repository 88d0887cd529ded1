// SPDX-License-Identifier: MIT
// What the client's sales put on the wire and how they read the server's rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "repositories/sales/remote_sales_wire.h"
#include "support/failure_of.h"

namespace tarvex::remote_sales {
namespace {

using testing::failureOf;

// Pins the JSON that the sales client sends and the way it reads answers and rows, using
// hand-built values with no server or database. Payloads are compared as dumped text or through
// keysOf, so the set of keys and their order both count; this relies on Json keeping insertion
// order. Answers and rows go straight to the readers, and bad ones run inside failureOf, whose
// result is the failure's message or the text "no failure".
std::vector<std::string> keysOf(const Json& object) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : object.items()) keys.push_back(key);
  return keys;
}

// The checkout command's data, key by key in the protocol's order: the
// optional arguments only when given, a line's discount type only when it
// has one, and nothing the server makes (no id, no time, no returned total).
TEST(RemoteSalesWireTest, CheckoutDataIsTheCheckoutsArgumentsInTheProtocolsOrder) {
  // The figures agree with each other: 2 units at 2.5 make the subtotal 5.0, less the discount 1.0
  // gives the total 4.0, and 5.0 paid leaves 1.0 change. The exchange rate and the tax fields are
  // left unset on purpose.
  Checkout bare;
  bare.sale = NewSale{.workingTurnId = "t1", .paymentMethod = "cash", .total = 4.0, .amountPaid = 5.0,
                      .change = 1.0, .subtotal = 5.0, .discount = 1.0, .servedByUserId = "u-ana"};
  bare.sale.items = {CheckoutLine{.price = 2.5, .productId = "p1", .quantity = 2, .total = 5.0}};
  bare.preSaleId = "ps1";
  bare.cartInstanceId = "c1";
  // Comparing text instead of Json objects pins the number form too: 4.0 keeps its fraction while
  // the quantity 2 has none. Unset numbers still travel with their defaults (exchangeRate 1.0,
  // taxRate 0.0), and an empty breakdown travels as an empty items list; only the optional texts
  // disappear.
  EXPECT_EQ(checkoutData(bare).dump(),
            R"({"total":4.0,"paymentMethod":"cash","amountPaid":5.0,"change":1.0,"workingTurnId":"t1",)"
            R"("servedByUserId":"u-ana","preSaleId":"ps1","cartInstanceId":"c1","exchangeRate":1.0,)"
            R"("subtotal":5.0,"discount":1.0,"discountValue":0.0,"taxRate":0.0,"taxAmount":0.0,)"
            R"("taxBreakdown":{"items":[]},)"
            R"("items":[{"productId":"p1","quantity":2,"price":2.5,"total":5.0,"discountValue":0.0,"discountAmount":0.0}]})");

  // Starts from a copy, so only the added fields can change the output. The discount 1.0 is 20
  // percent of 5.0, and the tax 0.64 is 16 percent of the remaining 4.0, giving 4.64. The change
  // stays 1.0 as copied and is expected so on the wire: checkoutData passes figures through and
  // recomputes none.
  Checkout full = bare;
  full.sale.evidence = "ref-9";
  full.sale.currencyId = "usd";
  full.sale.exchangeRate = 320.0;
  full.sale.customerId = "cu-1";
  full.sale.discountType = "percentage";
  full.sale.discountValue = 20.0;
  full.sale.taxRate = 16.0;
  full.sale.taxAmount = 0.64;
  full.sale.total = 4.64;
  full.sale.taxBreakdown = SaleTaxBreakdown{{{.taxId = "iva", .name = "IVA", .rate = 16.0, .amount = 0.64}}};
  // C++ wants designated initialisers in the order the struct declares its fields, which is not
  // the order expected below, so the wire order must come from checkoutData. This line has a
  // discount type and the copied one has none, which puts both shapes in one array.
  full.sale.items.push_back(CheckoutLine{.discountAmount = 0.5, .discountType = "fixed", .discountValue = 0.5,
                                         .price = 1.0, .productId = "p2", .quantity = 1, .total = 0.5});
  EXPECT_EQ(checkoutData(full).dump(),
            R"({"total":4.64,"paymentMethod":"cash","amountPaid":5.0,"change":1.0,"evidence":"ref-9",)"
            R"("workingTurnId":"t1","servedByUserId":"u-ana","preSaleId":"ps1","cartInstanceId":"c1",)"
            R"("currencyId":"usd","exchangeRate":320.0,"customerId":"cu-1","subtotal":5.0,"discount":1.0,)"
            R"("discountType":"percentage","discountValue":20.0,"taxRate":16.0,"taxAmount":0.64,)"
            R"("taxBreakdown":{"items":[{"taxId":"iva","name":"IVA","rate":16.0,"amount":0.64}]},)"
            R"("items":[{"productId":"p1","quantity":2,"price":2.5,"total":5.0,"discountValue":0.0,"discountAmount":0.0},)"
            R"({"productId":"p2","quantity":1,"price":1.0,"total":0.5,"discountType":"fixed","discountValue":0.5,)"
            R"("discountAmount":0.5}]})");
}

TEST(RemoteSalesWireTest, TheCheckoutAnswerNeedsTheSaleAndTheNextPreSale) {
  // The sale's id comes from the result's own third argument, while the next pre-sale's id comes
  // from the data object.
  const CheckoutResult done =
      checkoutAnswer(CommandResult::ok("cmd_1", Json{{"newPreSaleId", "ps2"}}, std::string("s1")));
  EXPECT_EQ(done.saleId, "s1");
  EXPECT_EQ(done.preSaleId, "ps2");

  // A success without a sale's id gets the fixed message, but an error result keeps the server's
  // own words, because that text explains the refusal.
  EXPECT_EQ(failureOf([] { checkoutAnswer(CommandResult::ok("cmd_1", Json{{"newPreSaleId", "ps2"}})); }),
            "checkout failed");
  EXPECT_EQ(failureOf([] { checkoutAnswer(CommandResult::error("cmd_1", "Stock insuficiente")); }),
            "Stock insuficiente");
  // For absent data or a numeric id only the fact of failing is pinned, so the wording of these
  // messages may change freely.
  EXPECT_NE(failureOf([] { checkoutAnswer(CommandResult::ok("cmd_1", std::nullopt, std::string("s1"))); }),
            "no failure");
  EXPECT_NE(failureOf([] { checkoutAnswer(CommandResult::ok("cmd_1", Json{{"newPreSaleId", 7}}, std::string("s1"))); }),
            "no failure");
}

TEST(RemoteSalesWireTest, TheEditsJustificationIsTheAuditReasonAsTyped) {
  // The first draft has no ids, as a line added during the edit would; the second names the stored
  // line it changes. The amounts paid and discounted are not set, yet their keys are expected
  // below.
  SaleEditRequest edit{.saleId = "s1",
                       .items = {SaleEditItemDraft{.quantity = 1, .price = 2},
                                 SaleEditItemDraft{.saleItemId = "si1", .productId = "p1", .quantity = 2, .price = 2.5,
                                                   .discountType = DiscountType::percentage, .discountValue = 10}},
                       .removedItemIds = {"si0"},
                       .paymentMethod = "cash",
                       .reason = " Error de cobro ",
                       .editor = SaleEditor{.id = "u-ana", .name = "ana", .role = UserRole::admin}};
  const Json data = saleEditData(edit);
  // The editor is flattened into the three user keys at the end instead of travelling as a nested
  // object.
  EXPECT_EQ(keysOf(data), (std::vector<std::string>{"saleId", "discount", "discountValue", "amountPaid", "paymentMethod",
                                                     "auditReason", "removedItemIds", "items", "userId", "userName",
                                                     "userRole"}));
  EXPECT_EQ(data["auditReason"], " Error de cobro ");
  // Ids and the discount type are left out when unset, but discountValue is sent even then.
  EXPECT_EQ(keysOf(data["items"][0]), (std::vector<std::string>{"quantity", "price", "discountValue"}));
  EXPECT_EQ(data["items"][1]["discountType"], "percentage");
  EXPECT_EQ(data["userRole"], "admin");
  // Reading the draft back must give an equal one, so a key or value kind that the writer and
  // reader disagree on shows up here.
  EXPECT_EQ(SaleEditItemDraft::fromJson(data["items"][1]), edit.items[1]) << "the server's reading of a draft";
}

TEST(RemoteSalesWireTest, QueryParametersCarryOnlyWhatIsGivenButTheSearchAlways) {
  // A search that was not given is sent as an empty text, unlike the dates and the user, whose
  // keys are dropped.
  EXPECT_EQ(transactionParams({}), (Json{{"searchQuery", ""}}));
  const DateTime start = DateTime::parse("2024-03-01T00:00:00.000");
  const Json params = transactionParams({.startDate = start, .userId = "u-ana", .searchQuery = "café"});
  EXPECT_EQ(params, (Json{{"startDate", start.toIso8601()}, {"userId", "u-ana"}, {"searchQuery", "café"}}));
}

TEST(RemoteSalesWireTest, ReportRecordsReadFromNoRowAreZero) {
  // With no row at all the readers must return a default record and not fail; the row further down
  // shows that totalSales is read into the field total.
  EXPECT_EQ(zReportFromRows({}), ZReport{});
  EXPECT_EQ(salesSummaryFromRows({}), SalesSummary{});
  EXPECT_EQ(customerStatsFromRows({}), CustomerStats{});
  EXPECT_EQ(zReportFromRows({Json{{"totalSales", 12.5}, {"count", 3}, {"byMethod", {{"cash", 12.5}}}}}),
            (ZReport{.byMethod = {{"cash", 12.5}}, .count = 3, .total = 12.5}));
}

TEST(RemoteSalesWireTest, ARowOfTheWrongKindFailsItsResult) {
  // Each entry breaks one thing: a text where a number belongs, the same fault one level down
  // inside byMethod, and a row that is an array instead of an object.
  const std::vector<QueryRows> wrong = {
      {Json{{"totalSales", "12"}}},
      {Json{{"byMethod", {{"cash", "4"}}}}},
      {Json::array()},
  };
  for (const QueryRows& rows : wrong) EXPECT_NE(failureOf([&] { salesSummaryFromRows(rows); }), "no failure");
  EXPECT_NE(failureOf([] { salesByDayFromRows({Json{{"total", 1}}}); }), "no failure") << "a day needs its date";
  EXPECT_NE(failureOf([] { transactionFromRow(Json{{"itemCount", 1}}); }), "no failure") << "an entry needs its sale";
}

TEST(RemoteSalesWireTest, ATransactionEntryKeepsAnAbsentUserAndCurrencyAbsent) {
  Sale sale;
  sale.id = "s1";
  sale.workingTurnId = "t1";
  // The user is an explicit null and the currency key is missing; both must read as absent, and a
  // missing itemCount as 0.
  const TransactionItem bare = transactionFromRow(Json{{"sale", sale.toJson()}, {"user", nullptr}});
  EXPECT_EQ(bare.sale.id, "s1");
  EXPECT_FALSE(bare.user.has_value());
  EXPECT_FALSE(bare.currency.has_value());
  EXPECT_EQ(bare.itemCount, 0);

  const std::vector<TopCustomer> customers = topCustomersFromRows(
      {Json{{"customerId", "cu-1"}, {"name", "Eva"}, {"phone", nullptr}, {"totalSpent", 8}, {"purchaseCount", 2}}});
  // front() on an empty vector is undefined, so the size check has to stop the test.
  ASSERT_EQ(customers.size(), 1u);
  EXPECT_EQ(customers.front().phone, std::nullopt);
  // The row carries the whole number 8 without a fraction, and it must still read as a double.
  EXPECT_EQ(customers.front().totalSpent, 8.0);
}

}  // namespace
}  // namespace tarvex::remote_sales
