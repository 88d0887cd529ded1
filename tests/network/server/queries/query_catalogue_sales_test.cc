// SPDX-License-Identifier: MIT
// The live queries of sales, sales reports and returns, over a small shop:
// three sales of one turn (Sunday 5 and Monday 6 May 2024, local time), their
// lines, two customers and three returns.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "network/server/queries/query_catalogue.h"
#include "network/server/server_database_fixture.h"
#include "support/failure_of.h"
#include "support/local_time.h"

namespace tarvex {
namespace {

using testing::localTime;

// Seconds of a local time on a day of May 2024.
std::int64_t may(int day, int hour, int minute = 0) { return localTime(2024, 5, day, hour, minute).secondsSinceEpoch(); }

// Goes through the same local time helper as the stored rows, so the expected day keys hold in
// whatever time zone the tests run.
std::string midnightOfMay(int day) { return localTime(2024, 5, day).toIso8601(); }

// Holds the shop the report figures are worked out from: sales of 10, 20 and 5, whose lines add up
// to the same totals. Returns are left out of SetUp, so tests that need them call returns() first
// and the others see gross figures.
class QueryCatalogueSalesTest : public testing::ServerDatabaseTest {
 protected:
  // Rows that others refer to go in first: users before the turn, and products and sales before
  // the sale lines.
  void SetUp() override {
    exec("INSERT INTO users (id, name, password, role) VALUES ('ana', 'Ana', 'x', 'admin'), "
         "('bruno', 'Bruno', 'x', 'cashier')");
    exec("INSERT INTO currencies (id, code, name) VALUES ('usd', 'USD', 'Dólar')");
    exec("DELETE FROM payment_methods");  // the built-in ones under ids of our own
    exec("INSERT INTO payment_methods (id, label, is_built_in, requires_evidence, sort_order) VALUES "
         "('cash', 'Efectivo', 1, 0, 0), ('card', 'Tarjeta', 1, 1, 1)");
    exec("INSERT INTO customers (id, name, phone) VALUES ('eva', 'Eva', NULL), ('leo', 'Leo', '555')");
    // Buying price times stock gives 1 x 10 + 0.5 x 4 + 0 x 2 = 12 for the inventory valuation. p2
    // has no code, which shows what the rankings put in its place.
    exec("INSERT INTO products (id, name, code, unitary_price_buy, stock) VALUES "
         "('p1', 'Café', 'C1', 1, 10), ('p2', 'Té', NULL, 0.5, 4), ('p3', 'Agua', 'A1', 0, 2)");
    exec("INSERT INTO ingredients (id, name, unitary_price_buy, stock, stock_min, unit) VALUES "
         "('i1', 'Leche', 2, 3, 0, 'l')");
    // No end time is set, so the turn stays open and its window also takes in the return of 7 May.
    exec("INSERT INTO working_turns (id, opened_by_user_id, start_time, initial_cash, declared_cash) VALUES "
         "('t1', 'ana', ?, 100, 130)",
         {may(5, 8)});
    // s1 and s2 differ in user, method, currency, customer and evidence, so a filter on one of
    // them can single out a sale. s3 has no user, currency, customer or evidence and covers the
    // NULL side of those columns.
    sale("s1", 10, "cash", "'ana'", "'usd'", "'eva'", "NULL", may(6, 10), 1.5);
    sale("s2", 20, "card", "'bruno'", "NULL", "'leo'", "'VOUCHER-9'", may(6, 12));
    sale("s3", 5, "cash", "NULL", "NULL", "NULL", "NULL", may(5, 9));
    // p1 sells 2 + 5 = 7 units for 6 + 20 = 26, and p2 sells 1 + 1 = 2 units for 4 + 5 = 9. At the
    // buying prices above, the goods cost 7 x 1 + 2 x 0.5 = 8.
    exec("INSERT INTO sale_items (id, sale_id, product_id, quantity, price, total) VALUES "
         "('l1', 's1', 'p1', 2, 3, 6), ('l2', 's1', 'p2', 1, 4, 4), ('l3', 's2', 'p1', 5, 4, 20), "
         "('l4', 's3', 'p2', 1, 5, 5)");
  }

  // User, currency, customer and evidence are pasted into the statement as SQL, so callers pass
  // either a quoted literal such as "'ana'" or "NULL". The remaining values are bound. The total
  // is bound twice, because the amount paid equals it and the change is 0.
  void sale(const std::string& id, double total, const std::string& method, const std::string& user,
            const std::string& currency, const std::string& customer, const std::string& evidence,
            std::int64_t createdAt, double tax = 0) {
    exec("INSERT INTO sales (id, total, amount_paid, \"change\", working_turn_id, payment_method, served_by_user_id, "
         "currency_id, customer_id, evidence, created_at, tax_amount) VALUES (?, ?, ?, 0, 't1', ?, " +
             user + ", " + currency + ", " + customer + ", " + evidence + ", ?, ?)",
         {id, total, total, method, createdAt, tax});
  }

  // The stored totals add up to 3 + 8 + 1 = 12. r3 is worth 1 although its line sold at 4, so a
  // report that recomputed returns from line prices would not match the expected figures.
  void returns() {
    exec("INSERT INTO sale_returns (id, sale_id, reason, notes, user_id, total, created_at) VALUES "
         "('r1', 's1', 'damaged', 'caja rota', 'ana', 3, ?), ('r2', 's2', 'error', NULL, 'bruno', 8, ?), "
         "('r3', 's1', 'customerRequest', NULL, 'ana', 1, ?)",
         {may(6, 11), may(6, 13), may(7, 9)});
    // The returned units add up to 1 + 2 + 1 = 4, the returnsQuantity of the Z report.
    exec("INSERT INTO sale_return_items (id, return_id, sale_item_id, quantity) VALUES "
         "('ri1', 'r1', 'l1', 1), ('ri2', 'r2', 'l3', 2), ('ri3', 'r3', 'l2', 1)");
  }

  Json query(const std::string& type, Json params = Json::object()) {
    return onWorker([type, params, now = serverNow](DatabaseSession& session) {
      return executeQueryDirect(session, type, params, now);
    });
  }
  /// The value of `key` in each row (a key path through "sale" when given).
  static Json column(const Json& rows, const std::string& key, const std::string& inner = {}) {
    // With an inner key, each row's value is itself an object and the inner key is read from it.
    // Row order is kept, so comparisons check the sorting too.
    Json out = Json::array();
    for (const Json& row : rows) out.push_back(inner.empty() ? row[key] : row[key][inner]);
    return out;
  }
  static Json saleIds(const Json& transactionRows) { return column(transactionRows, "sale", "id"); }
};

TEST_F(QueryCatalogueSalesTest, TransactionsListEverySaleNewestFirstWithItsUserCurrencyAndLineCount) {
  const Json rows = query("sales.transactions");
  // Asserted rather than expected, because the checks below index these rows: 1 is s1 and 2 is s3.
  ASSERT_EQ(saleIds(rows), (Json{"s2", "s1", "s3"}));
  // The plain list names the same sales in the same order, as sale JSON.
  EXPECT_EQ(column(query("watchAll:sale"), "id"), (Json{"s2", "s1", "s3"}));
  EXPECT_EQ(query("watchAll:sale")[1], rows[1]["sale"]);
  EXPECT_EQ(query("getTransactions:sale"), rows);
  EXPECT_EQ(query("watchTransactions:sale"), rows);

  const Json& s1 = rows[1];
  std::vector<std::string> keys;
  // Collects the keys in iteration order, so the comparison covers their order as well as their
  // names.
  for (const auto& [key, value] : s1.items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"sale", "user", "currency", "itemCount"}));
  EXPECT_EQ(s1["user"]["name"], "Ana");
  EXPECT_EQ(s1["user"]["modules"], Json::array());
  // The user is embedded in each transaction sent out, so its stored password must not travel
  // along.
  EXPECT_FALSE(s1["user"].contains("password"));
  EXPECT_EQ(s1["currency"]["code"], "USD");
  // Lines are counted, not units: s1 sells three units on two lines.
  EXPECT_EQ(s1["itemCount"], 2);
  // s3 names no user or currency; both keys stay in the row with null, so readers need not test
  // for their presence.
  EXPECT_EQ(rows[2]["user"], nullptr);
  EXPECT_EQ(rows[2]["currency"], nullptr);
  EXPECT_EQ(rows[2]["itemCount"], 1);
}

TEST_F(QueryCatalogueSalesTest, TransactionFilters) {
  // Each case runs against both the one-shot and the watched query. The search ignores case:
  // "voucher" finds VOUCHER-9. An end of 10:00 on 6 May keeps s1, sold at that very moment, and
  // drops s2 of 12:00.
  const std::vector<std::pair<Json, Json>> cases = {
      {{{"userId", "bruno"}}, {"s2"}},
      {{{"paymentMethod", "cash"}}, {"s1", "s3"}},
      {{{"currencyId", "usd"}}, {"s1"}},
      {{{"searchQuery", "voucher"}}, {"s2"}},  // the payment evidence
      {{{"searchQuery", "ana"}}, {"s1"}},      // the serving user's name
      {{{"searchQuery", "s3"}}, {"s3"}},       // the sale id
      {{{"searchQuery", ""}}, {"s2", "s1", "s3"}},
      {{{"startDate", "2024-05-06T00:00:00"}}, {"s2", "s1"}},
      {{{"endDate", "2024-05-06T10:00:00"}}, {"s1", "s3"}},  // both bounds inclusive
      {{{"startDate", nullptr}}, {"s2", "s1", "s3"}},
  };
  for (const auto& [params, ids] : cases) {
    EXPECT_EQ(saleIds(query("sales.transactions", params)), ids) << params.dump();
    EXPECT_EQ(saleIds(query("watchTransactions:sale", params)), ids) << params.dump();
  }
  // The turn and the customer narrow only the one-shot list.
  EXPECT_EQ(saleIds(query("sales.transactions", {{"customerId", "eva"}})), (Json{"s1"}));
  // A turn that does not exist still filters, and leaves nothing.
  EXPECT_EQ(saleIds(query("sales.transactions", {{"workingTurnId", "t9"}})), Json::array());
  // The watched list ignores the customer, so the full list comes back instead of s1 alone.
  EXPECT_EQ(saleIds(query("watchTransactions:sale", {{"customerId", "eva"}})), (Json{"s2", "s1", "s3"}));

  EXPECT_EQ(testing::failureOf([&] { query("sales.transactions", {{"startDate", 5}}); }),
            "\"startDate\" must be a date text, not number");
  // Text that is no date fails with its own message, which repeats the value; a value of the wrong
  // kind is reported by its type.
  EXPECT_EQ(testing::failureOf([&] { query("watchSalesByDay:sale", {{"endDate", "mañana"}}); }),
            "\"endDate\" is not a date: mañana");
}

TEST_F(QueryCatalogueSalesTest, ASaleWhoseServingUserIsGoneIsListedWithoutUser) {
  // Deleting a user that s2 still refers to needs the foreign keys switched off. They go back on
  // before the query runs.
  exec("PRAGMA foreign_keys = OFF");
  exec("DELETE FROM users WHERE id = 'bruno'");
  exec("PRAGMA foreign_keys = ON");
  const Json rows = query("sales.transactions");
  ASSERT_EQ(saleIds(rows), (Json{"s2", "s1", "s3"}));
  EXPECT_EQ(rows[0]["user"], nullptr);
  // The sale keeps the id it was stored with, so the missing user shows only in the joined object.
  EXPECT_EQ(rows[0]["sale"]["servedByUserId"], "bruno");
}

// The Z report expects 100 + 15 - 12 = 103 in cash: the opening amount plus cash sales, less the
// returns, r2 of the card sale included. The declared 130 is then 27 over. Its 35 of sales stays
// gross, and its 9 items are the units of the four sale lines, 2 + 1 + 5 + 1.
TEST_F(QueryCatalogueSalesTest, SummariesAndTheZReport) {
  returns();
  // The helper fills only the return tables, so the amount on the sale is set by hand. The sales
  // summary subtracts this column, 35 - 8 = 27, and not the 12 held by the return records.
  exec("UPDATE sales SET returned_total = 8 WHERE id = 's2'");
  // Only s1 and s3 were paid in cash, 10 + 5. Neither has a returned amount, so this check does
  // not depend on the update above.
  EXPECT_EQ(query("watchTransactionsSummary:sale", {{"paymentMethod", "cash"}}),
            Json::parse(R"([{"totalSales":15.0,"count":2,"byMethod":{"cash":15.0}}])"));
  // The sales summary is net of returns; its methods stay gross.
  EXPECT_EQ(query("sales.summary"),
            Json::parse(R"([{"totalSales":27.0,"count":3,"byMethod":{"card":20.0,"cash":15.0}}])"));
  // From Monday on the sales are 10 + 20, less the 8 returned of s2, which makes 22. The methods
  // still show the full 20 and 10.
  EXPECT_EQ(query("watchSalesSummary:sale", {{"startDate", "2024-05-06T00:00:00"}}),
            Json::parse(R"([{"totalSales":22.0,"count":2,"byMethod":{"card":20.0,"cash":10.0}}])"));

  // Returns of the open turn's window: r1, r2, r3 (7 May is still inside).
  EXPECT_EQ(query("watchZReport:sale", {{"workingTurnId", "t1"}}), Json::parse(R"([{
      "totalSales":35.0,"count":3,"byMethod":{"card":20.0,"cash":15.0},"initialCash":100.0,
      "declaredCash":130.0,"cashSales":15.0,"returnsTotal":12.0,"expectedCash":103.0,"difference":27.0,
      "initialTax":0.0,"taxAmount":1.5,"itemsQuantity":9,"returnsQuantity":4}])"));
  // Without a turn the report is still one row, with a count of 0 and no methods, rather than an
  // empty list.
  const Json unknown = query("watchZReport:sale");
  ASSERT_EQ(unknown.size(), 1u);
  EXPECT_EQ(unknown[0]["count"], 0);
  EXPECT_EQ(unknown[0]["byMethod"], Json::object());
}

TEST_F(QueryCatalogueSalesTest, SaleLookupAndLines) {
  const Json found = query("getSaleById:sale", {{"id", "s1"}});
  ASSERT_EQ(found.size(), 1u);
  // The lookup must give the same JSON as the list, where s1 is the second row.
  EXPECT_EQ(found[0], query("watchAll:sale")[1]);
  EXPECT_EQ(query("getSaleById:sale", {{"id", "nada"}}), Json::array());
  EXPECT_EQ(query("getSaleById:sale"), Json::array());

  EXPECT_EQ(column(query("getSaleItems:sale", {{"saleId", "s1"}}), "id"), (Json{"l1", "l2"}));
  EXPECT_EQ(query("getSaleItems:sale"), Json::array());
  // With no sale to narrow by, the four lines of the three sales come back.
  EXPECT_EQ(query("getAllSaleItems:sale").size(), 4u);
}

// The profit series subtracts buying prices. Sunday is 5 less 0.5 for one p2. Monday is 30 less
// 1.5 of tax, 28.5, less 2 x 1 + 1 x 0.5 + 5 x 1 = 7.5, which leaves 21.
TEST_F(QueryCatalogueSalesTest, DailyAndWeekdaySeries) {
  // Days run from oldest to newest, unlike the sale lists, and are keyed by their local midnight.
  EXPECT_EQ(query("watchSalesByDay:sale"),
            (Json{Json{{"date", midnightOfMay(5)}, {"total", 5.0}, {"count", 1}},
                  Json{{"date", midnightOfMay(6)}, {"total", 30.0}, {"count", 2}}}));
  // s1 charged 10 with 1.5 of tax in it: its goods earned 8.5.
  EXPECT_EQ(query("watchProfitByDay:sale"),
            (Json{Json{{"date", midnightOfMay(5)}, {"revenue", 5.0}, {"cost", 0.5}, {"profit", 4.5}},
                  Json{{"date", midnightOfMay(6)}, {"revenue", 28.5}, {"cost", 7.5}, {"profit", 21.0}}}));
  const Json byMethod = query("watchSalesByDayByPaymentMethod:sale", {{"startDate", "2024-05-06T00:00:00"}});
  ASSERT_EQ(byMethod.size(), 2u);  // the order of a day's methods is not fixed
  EXPECT_EQ(byMethod[0]["date"], midnightOfMay(6));
  // Adding the two rows, 20 by card and 10 in cash, gives the same 30 whichever comes first.
  EXPECT_EQ(byMethod[0]["total"].get<double>() + byMethod[1]["total"].get<double>(), 30.0);
  // A row has three keys, the date, the method and the total; there is no count here, unlike in
  // the plain daily series.
  EXPECT_EQ(byMethod[0].size(), 3u);
  EXPECT_TRUE(byMethod[0].contains("method"));
  // Sunday first, then from Monday on.
  EXPECT_EQ(query("watchSalesByWeekday:sale"), Json::parse(R"([{"weekday":7,"total":5.0,"count":1},
                                                                  {"weekday":1,"total":30.0,"count":2}])"));
}

TEST_F(QueryCatalogueSalesTest, Rankings) {
  // A product without a code shows "-" in this ranking, while the dead stock list further down
  // gives an empty text.
  EXPECT_EQ(query("watchTopProducts:sale"), Json::parse(R"([
      {"productId":"p1","name":"Café","code":"C1","quantity":7,"revenue":26.0},
      {"productId":"p2","name":"Té","code":"-","quantity":2,"revenue":9.0}])"));
  // Leo spent 20 and Eva 10. s3 has no customer and adds no entry of its own.
  EXPECT_EQ(column(query("watchTopCustomers:sale"), "customerId"), (Json{"leo", "eva"}));
  EXPECT_EQ(query("watchTopCustomers:sale", {{"limit", 1}}),
            Json::parse(R"([{"customerId":"leo","name":"Leo","phone":"555","totalSpent":20.0,"purchaseCount":1}])"));
  EXPECT_EQ(query("watchTopCustomers:sale", {{"limit", 5}})[1]["phone"], nullptr);
  // A negative limit gives an empty list; it is neither an error nor a way to ask for everything.
  EXPECT_EQ(query("watchTopCustomers:sale", {{"limit", -1}}), Json::array());
  // Rows are grouped by the user who served the sale, not by who opened the turn: Ana opened the
  // only turn, yet Bruno has his own row. s3, served by nobody on record, is left out.
  EXPECT_EQ(query("watchSalesByTurn:sale"), Json::parse(R"([{"userName":"Bruno","total":20.0,"count":1},
                                                              {"userName":"Ana","total":10.0,"count":1}])"));
  // Products without a line in the range, by name.
  EXPECT_EQ(column(query("watchDeadStock:sale"), "name"), (Json{"Agua"}));
  // From 11:00 on Monday only s2 remains, and it sold just p1. p2 was sold earlier, so it now
  // joins p3, which has no sale line at all.
  EXPECT_EQ(query("watchDeadStock:sale", {{"startDate", "2024-05-06T11:00:00"}}), Json::parse(R"([
      {"productId":"p3","name":"Agua","code":"A1","stock":2.0},
      {"productId":"p2","name":"Té","code":"","stock":4.0}])"));
}

TEST_F(QueryCatalogueSalesTest, TopProductsTakeAtMostTheTruncatedLimitAndTenByDefault) {
  // Eleven more products with one unit each, next to p1 and p2, make 13 that have sales: enough to
  // exceed the default of ten. Their lines hang on s3, whose own total stays 5.
  for (int i = 0; i < 11; ++i) {
    const std::string id = "x" + std::to_string(i);
    exec("INSERT INTO products (id, name) VALUES (?, ?)", {id, "Extra " + std::to_string(i)});
    exec("INSERT INTO sale_items (id, sale_id, product_id, quantity, price, total) VALUES (?, 's3', ?, 1, 1, 1)",
         {"line-" + id, id});
  }
  EXPECT_EQ(query("watchTopProducts:sale").size(), 10u);
  // 2.9 is cut to 2, not rounded to 3. p1 and p2 lead the extra products in both units and
  // revenue, so the two places are certain.
  EXPECT_EQ(column(query("watchTopProducts:sale", {{"limit", 2.9}}), "productId"), (Json{"p1", "p2"}));
  // A limit beyond the number of sold products returns the 13 there are; p3, without sales, is not
  // among them.
  EXPECT_EQ(query("watchTopProducts:sale", {{"limit", 20}}).size(), 13u);
}

// The growth check sets Monday's 30 against Sunday's 5: (30 - 5) / 5 x 100 = 500 percent.
TEST_F(QueryCatalogueSalesTest, ReportRecords) {
  // Revenue is 35 less 1.5 of tax, 33.5, and the goods cost 8, so 25.5 is left. These are the sums
  // of the two days in the profit series.
  EXPECT_EQ(query("watchProfitReport:sale"),
            Json::parse(R"([{"revenue":33.5,"cost":8.0,"profit":25.5,"count":3}])"));
  // The products are worth 12 at buying price and the ingredient 2 x 3 = 6, so the total is 18.
  EXPECT_EQ(query("watchInventoryValuation:sale"),
            Json::parse(R"([{"productsValue":12.0,"ingredientsValue":6.0,"totalValue":18.0}])"));
  // Monday against the day before it.
  EXPECT_EQ(query("watchSalesGrowth:sale", {{"startDate", "2024-05-06T00:00:00"}, {"endDate", "2024-05-06T23:59:59"}}),
            Json::parse(R"([{"current":30.0,"previous":5.0,"growthPct":500.0}])"));
  const Json stats = query("watchCustomerStats:sale");
  ASSERT_EQ(stats.size(), 1u);
  std::vector<std::string> keys;
  for (const auto& [key, value] : stats[0].items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"totalSales", "salesWithCustomer", "salesWithoutCustomer",
                                            "assignmentRate", "uniqueCustomers"}));
  EXPECT_EQ(stats[0]["totalSales"], 3);
  EXPECT_EQ(stats[0]["salesWithoutCustomer"], 1);
  // The rate is a percentage: two of three sales name a customer. The quotient has no exact binary
  // form, hence the tolerance.
  EXPECT_NEAR(stats[0]["assignmentRate"].get<double>(), 200.0 / 3.0, 1e-9);
  EXPECT_EQ(stats[0]["uniqueCustomers"], 2);
}

TEST_F(QueryCatalogueSalesTest, Returns) {
  returns();
  // r3 is of 7 May, r2 of 6 May at 13:00 and r1 of 11:00 that day, so the newest comes first.
  EXPECT_EQ(column(query("returns.all"), "id"), (Json{"r3", "r2", "r1"}));
  EXPECT_EQ(query("watchAll:return"), query("returns.all"));
  EXPECT_EQ(query("watchAll:saleReturn"), query("returns.all"));

  // An empty reason switches the filter off, but an unknown one is read as "other", which none of
  // these returns has, so nothing matches. The window ending at 13:00 keeps r2, made at exactly
  // that time, and leaves out r1 of 11:00.
  const std::vector<std::pair<Json, Json>> cases = {
      {Json::object(), {"r3", "r2", "r1"}},
      {{{"reason", "damaged"}}, {"r1"}},
      {{{"reason", ""}}, {"r3", "r2", "r1"}},
      {{{"reason", "broken"}}, Json::array()},  // an unknown name filters by "other"
      {{{"userId", "bruno"}}, {"r2"}},
      {{{"searchQuery", "ROTA"}}, {"r1"}},  // the notes
      {{{"searchQuery", "s2"}}, {"r2"}},    // the sale id
      {{{"startDate", "2024-05-06T12:00:00"}, {"endDate", "2024-05-06T13:00:00"}}, {"r2"}},
  };
  for (const auto& [params, ids] : cases) {
    EXPECT_EQ(column(query("watchAllReturns:return", params), "id"), ids) << params.dump();
  }

  EXPECT_EQ(column(query("getReturnItems:return", {{"returnId", "r2"}}), "id"), (Json{"ri2"}));
  EXPECT_EQ(query("getReturnItems:return"), Json::array());

  // Reasons are ordered by total, largest first: 8, 3 and 1, which add up to 12.
  EXPECT_EQ(query("watchReturnsSummary:return"), Json::parse(R"([{"totalReturns":12.0,"count":3,"byReason":[
      {"reason":"error","total":8.0,"count":1},{"reason":"damaged","total":3.0,"count":1},
      {"reason":"customerRequest","total":1.0,"count":1}]}])"));
  EXPECT_EQ(query("watchReturnsSummary:return", {{"startDate", "2024-05-07T00:00:00"}}),
            Json::parse(R"([{"totalReturns":1.0,"count":1,"byReason":[
                {"reason":"customerRequest","total":1.0,"count":1}]}])"));
}

TEST(SaleQueryDependencies, EachQueryRerunsOnItsListedTypes) {
  using enum EntityType;
  // Lists shared by several names, so that aliases of one query are held to the same types.
  const std::vector<EntityType> transactions{sale, saleItem, user, currency};
  const std::vector<EntityType> returns{saleReturn, saleReturnItem, product, ingredient, sale, saleItem};
  const std::vector<std::pair<std::string, std::vector<EntityType>>> table = {
      {"sales.transactions", transactions},
      {"getTransactions:sale", transactions},
      {"watchAll:sale", {sale, saleItem}},
      {"watchTransactions:sale", transactions},
      {"watchTransactionsSummary:sale", transactions},
      {"sales.summary", {sale, saleItem, workingTurn}},
      {"watchSalesSummary:sale", {sale, saleItem, workingTurn}},
      {"watchZReport:sale", {sale, workingTurn, paymentMethod, saleReturn}},
      {"getSaleById:sale", {sale}},
      {"getSaleItems:sale", {saleItem}},
      {"saleLinesLocked:sale", {comanda, preSale}},
      {"getAllSaleItems:sale", {saleItem}},
      {"watchSalesByDay:sale", {sale, saleItem}},
      {"watchTopProducts:sale", {sale, saleItem, product}},
      {"watchSalesByDayByPaymentMethod:sale", {sale, saleItem}},
      {"watchProfitByDay:sale", {sale, saleItem, product}},
      {"watchInventoryValuation:sale", {product, ingredient}},
      {"watchTopCustomers:sale", {sale, customer}},
      {"watchProfitReport:sale", {sale, saleItem, product}},
      {"watchSalesByWeekday:sale", {sale, saleItem}},
      {"watchDeadStock:sale", {sale, saleItem, product}},
      {"watchSalesByTurn:sale", {sale, workingTurn, user}},
      {"watchSalesGrowth:sale", {sale}},
      {"watchCustomerStats:sale", {sale, customer}},
      {"returns.all", returns},
      {"watchAll:saleReturn", returns},
      {"watchAll:return", returns},
      {"watchAllReturns:return", returns},
      {"getReturnItems:return", {saleReturnItem}},
      {"watchReturnsSummary:return", {saleReturn}},
  };
  // Counts the names in the catalogue, aliases included, and compares the sum with the table. A
  // query added to the catalogue without a row here fails the test, even if its dependencies are
  // right.
  std::size_t names = 0;
  for (const CatalogueQuery& query : query_catalogue::saleQueries()) names += query.names.size();
  EXPECT_EQ(names, table.size());
  for (const auto& [type, expected] : table) EXPECT_EQ(queryDependencies(type), expected) << type;
}

}  // namespace
}  // namespace tarvex
