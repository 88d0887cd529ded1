// SPDX-License-Identifier: MIT
// The sales report reads: the summary net of returns, profit, growth against
// the window before, product and customer rankings, the local-day, per-user
// and per-weekday totals, dead stock and the inventory value.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <utility>
#include <vector>

#include "data/daos/returns_dao.h"
#include "data/tables/customers.h"
#include "data/tables/ingredients.h"
#include "data/tables/products.h"
#include "sales_reports_fixture.h"
#include "support/main_loop_runner.h"
#include "support/local_time.h"

namespace tarvex {
namespace {

using testing::localTime;
using testing::runUntilComplete;
using testing::ScopedTimeZone;
using testing::waitForEmission;

using testing::kDay;

// Café (code C1, bought at 2, stock 10), Té (no code, bought at 1, stock 0)
// and the inactive Zumo (bought at 3, stock -2), never sold unless a test does.
class SalesReportQueriesTest : public testing::SalesReportsTest {
 protected:
  void SetUp() override {
    // The base set-up has to run as well: the sales of these tests default to the turn t1 and the
    // cash method that it stores.
    SalesReportsTest::SetUp();
    product("cafe", "Café", "C1", 2.0, 10.0);
    product("te", "Té", std::nullopt, 1.0, 0.0);
    product("zumo", "Zumo", "Z1", 3.0, 0.0, false);
    // Runs after the insert, so the stored stock is -2 and not the 0 passed above. The dead stock
    // and inventory tests count on the negative figure.
    runUntilComplete(db->customStatement("UPDATE products SET stock = -2 WHERE id = 'zumo'"));
  }

  // Without a code the column stays empty, and the reports show that differently: "-" in the
  // product ranking, an empty text in the dead stock.
  void product(const std::string& id, const std::string& name, std::optional<std::string> code, double buy,
               double stock, bool active = true) {
    runUntilComplete(db->products().insert(ProductsCompanion::insert(
        name, {.id = id, .code = std::move(code), .unitaryPriceBuy = buy, .stock = stock, .active = active})));
  }

  // Noon by default, well inside the local day, so a sale lands on the date it names. Hour 0 gives
  // the midnights used as range bounds.
  static DateTime day(int dayOfMay, int hour = 12) { return localTime(2024, 5, dayOfMay, hour); }

  // A range of more sales than a report holds looks each sale's lines up
  // instead of matching them in one pass: both give the same figures.
  void expectBothProfitRoadsAgree() {
    // The last argument of both reads lowers how many sales a report holds. With 0 even a single
    // sale is too many, with 1 it takes two, so small test data reaches the line-by-line lookup
    // too.
    for (const std::int64_t held : {std::int64_t{0}, std::int64_t{1}}) {
      SCOPED_TRACE(held);
      // Both variants run on the same session inside one call, so they read the same rows and a
      // difference can only come from the way of reading.
      const auto [matched, sought] = runUntilComplete(db->run({}, [held](DatabaseSession& session) {
        return std::pair(SalesDao::getProfitReportOn(session, std::nullopt, std::nullopt),
                         SalesDao::getProfitReportOn(session, std::nullopt, std::nullopt, held));
      }));
      EXPECT_EQ(sought.count, matched.count);
      // The two ways may add the same amounts in a different order, which can change the last bits
      // of a double; hence a tolerance in place of equality.
      EXPECT_NEAR(sought.revenue, matched.revenue, 1e-9);
      EXPECT_NEAR(sought.cost, matched.cost, 1e-9);
      const auto [matchedDays, soughtDays] = runUntilComplete(db->run({}, [held](DatabaseSession& session) {
        return std::pair(SalesDao::profitByDayOn(session, std::nullopt, std::nullopt),
                         SalesDao::profitByDayOn(session, std::nullopt, std::nullopt, held));
      }));
      // The loop below indexes both lists by the length of one, so unequal lengths must end the
      // check here.
      ASSERT_EQ(soughtDays.size(), matchedDays.size());
      for (std::size_t i = 0; i < soughtDays.size(); ++i) {
        EXPECT_EQ(soughtDays[i].date, matchedDays[i].date);
        EXPECT_NEAR(soughtDays[i].revenue, matchedDays[i].revenue, 1e-9);
        EXPECT_NEAR(soughtDays[i].cost, matchedDays[i].cost, 1e-9);
      }
    }
  }
};

TEST_F(SalesReportQueriesTest, SalesSummaryIsNetOfReturnsWhileItsMethodsAreGross) {
  // The returned total is written straight onto the sale, without any return rows: the summary is
  // expected to take its net figure from this column.
  sale({.id = "s1", .total = 100.0, .createdAt = day(6), .returnedTotal = 30.0});
  sale({.id = "s2", .total = 50.0, .createdAt = day(8), .paymentMethod = "card"});

  // The total is 100 - 30 = 70, while the cash entry keeps the full 100. The methods therefore do
  // not add up to the total once something has been returned.
  const SalesSummary may6{.byMethod = {{"cash", 100.0}}, .count = 1, .totalSales = 70.0};
  EXPECT_EQ(runUntilComplete(sales().getSalesSummary(day(6, 0), day(7, 0))), may6);
  EXPECT_EQ(waitForEmission(sales().watchSalesSummary(day(6, 0), day(7, 0))), may6);
  // With both bounds open, the two sales give 70 + 50 = 120 net, and 150 over the methods.
  EXPECT_EQ(waitForEmission(sales().watchSalesSummary(std::nullopt, std::nullopt)),
            (SalesSummary{.byMethod = {{"card", 50.0}, {"cash", 100.0}}, .count = 2, .totalSales = 120.0}));
  EXPECT_EQ(runUntilComplete(sales().getSalesSummary(day(1), day(2))), SalesSummary{});
}

TEST_F(SalesReportQueriesTest, ProfitValuesLinesAtThePresentPurchasePrice) {
  sale({.id = "s1", .total = 23.0, .createdAt = day(6)});
  // Café is bought at 2, so this line costs 3 x 2 = 6 and brings in 15. With the 8 of the next
  // line, revenue is 23 and profit 17.
  line("s1", "cafe", 3, 15.0);
  line("s1", std::nullopt, 2, 8.0);  // its product is gone: no cost
  sale({.id = "s2", .total = 4.0, .createdAt = day(7)});  // no lines, still counted
  sale({.id = "s3", .total = 99.0, .createdAt = day(9)});
  line("s3", "cafe", 10, 99.0);

  const ProfitReport expected{.cost = 6.0, .count = 2, .profit = 17.0, .revenue = 23.0};
  EXPECT_EQ(runUntilComplete(sales().getProfitReport(day(6, 0), day(8, 0))), expected);
  // Without bounds s3 joins in: its ten coffees cost 20 more and bring in 99, which gives a cost
  // of 26, a revenue of 122 and a profit of 96.
  EXPECT_EQ(runUntilComplete(sales().getProfitReport(std::nullopt, std::nullopt)),
            (ProfitReport{.cost = 26.0, .count = 3, .profit = 96.0, .revenue = 122.0}));

  testing::Listener<ProfitReport> watched(sales().watchProfitReport(day(6, 0), day(8, 0)));
  watched.waitFor(1);
  EXPECT_EQ(watched.values.back(), expected);
  // The cost is not frozen at the time of sale. Raising the purchase price to 4 revalues the three
  // coffees already sold at 12, and the watch must emit although no sale changed.
  runUntilComplete(db->customUpdate("UPDATE products SET unitary_price_buy = 4 WHERE id = 'cafe'", {}, {"products"}));
  watched.waitFor(2);
  EXPECT_EQ(watched.values.back().cost, 12.0);
}

TEST_F(SalesReportQueriesTest, ProfitCountsTheReturnedUnitsBackOut) {
  product("regalo", "Regalo", "R1", 0.0, 10.0);  // a line that costs nothing
  sale({.id = "s1", .total = 10.0, .createdAt = day(6)});
  const std::string gifts = line("s1", "regalo", 2, 10.0);
  sale({.id = "s2", .total = 30.0, .createdAt = day(7)});
  const std::string coffees = line("s2", "cafe", 3, 30.0);

  struct Step {
    const char* name;
    std::string saleId;
    ReturnItemInput returned;
    ProfitReport expected;
  };
  // The steps add up, starting from a revenue of 40 and a cost of 6. A gift back takes 5 off the
  // revenue and nothing off the cost; two coffees back take off 20 and 4; the last one takes off
  // 10 and 2. The count stays at 2, because a fully returned sale is still a sale.
  const Step steps[] = {
      {"one of two zero-cost units back", "s1", {gifts, 1}, {.cost = 6.0, .count = 2, .profit = 29.0, .revenue = 35.0}},
      {"two of three coffees back", "s2", {coffees, 2}, {.cost = 2.0, .count = 2, .profit = 13.0, .revenue = 15.0}},
      {"the last coffee back", "s2", {coffees, 1}, {.cost = 0.0, .count = 2, .profit = 5.0, .revenue = 5.0}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    // Goes through the DAO and not through the fixture's saleReturn, which writes only the return
    // and its lines, whereas the reports here must also see the effect on the sale.
    runUntilComplete(db->returnsDao().createReturn(step.saleId, {step.returned}, ReturnReason::damaged, std::nullopt, "ana"));
    const ProfitReport profit = runUntilComplete(sales().getProfitReport(day(6, 0), day(8, 0)));
    EXPECT_EQ(profit, step.expected);
    const SalesSummary summary = runUntilComplete(sales().getSalesSummary(day(6, 0), day(8, 0)));
    // As no cost is negative, profit may at most reach the net sales. It does so after the last
    // step, when only the free gift is left: 5 against 5.
    EXPECT_LE(profit.profit, summary.totalSales);
  }
  // The day whose one sale came back in full keeps its row, with zero revenue and zero cost; it
  // does not vanish from the list.
  const auto days = waitForEmission(sales().watchProfitByDay(day(6, 0), day(8, 0)));
  ASSERT_EQ(days.size(), 2u);
  EXPECT_EQ(days[0].revenue, 5.0);
  EXPECT_EQ(days[0].profit, 5.0);
  EXPECT_EQ(days[1].revenue, 0.0);
  EXPECT_EQ(days[1].cost, 0.0);
}

// The sales as the point of sale stores them (subtotal, all discounts
// together, tax, total), the returns as the returns screen makes them: a cart
// discount is what the sale did not charge, so no line earns it.
TEST_F(SalesReportQueriesTest, ProfitIsWhatTheSaleChargedAfterItsCartDiscount) {
  product("regalo", "Regalo", "R1", 0.0, 10.0);  // costs nothing
  // The price is per unit and before any discount; the line's own discount is an amount for the
  // whole line.
  struct Line {
    const char* product;
    std::int64_t quantity;
    double price;
    double discount = 0.0;  // the line's own
  };
  struct Case {
    const char* name;
    std::vector<Line> lines;
    double subtotal;
    double discount;  // the lines' and the cart's together
    double tax;
    double total;
    std::vector<std::pair<const char*, std::int64_t>> returned;  // product, units
    ProfitReport expected;
    // Net sales include the tax and revenue does not, so the two part ways in the taxed cases:
    // 17.4 against 15.
    double netSales;
    const char* method = "cash";
  };
  // A cart discount scales every line by the same share. A fixed 6 off 30 leaves 24/30 = 0.8, so
  // two coffees at 5 come back at 8 and revenue falls from 24 to 16. Where a line has its own 4
  // off, 20 - 4 = 16 and the tea's 4 make 20; 10 % off that leaves 18. On the house account
  // revenue is 0 and the cost still counts, hence the profit of -2.
  const Case cases[] = {
      {"zero cost, a fixed 2 off the cart", {{"regalo", 2, 10.0}}, 20.0, 2.0, 0.0, 18.0, {},
       {.cost = 0.0, .count = 1, .profit = 18.0, .revenue = 18.0}, 18.0},
      {"zero cost, a fixed 2 off, one unit back (refund 10 x 18/20 = 9)", {{"regalo", 2, 10.0}}, 20.0, 2.0, 0.0, 18.0,
       {{"regalo", 1}}, {.cost = 0.0, .count = 1, .profit = 9.0, .revenue = 9.0}, 9.0},
      {"zero cost, 10 % off the cart", {{"regalo", 3, 5.0}}, 15.0, 1.5, 0.0, 13.5, {},
       {.cost = 0.0, .count = 1, .profit = 13.5, .revenue = 13.5}, 13.5},
      {"zero cost, 10 % off, one unit back (refund 4.5)", {{"regalo", 3, 5.0}}, 15.0, 1.5, 0.0, 13.5, {{"regalo", 1}},
       {.cost = 0.0, .count = 1, .profit = 9.0, .revenue = 9.0}, 9.0},
      {"costed, a fixed 6 off 30 spread over both lines", {{"cafe", 4, 5.0}, {"te", 2, 5.0}}, 30.0, 6.0, 0.0, 24.0, {},
       {.cost = 10.0, .count = 1, .profit = 14.0, .revenue = 24.0}, 24.0},
      {"costed, a fixed 6 off, two coffees back (refund 8)", {{"cafe", 4, 5.0}, {"te", 2, 5.0}}, 30.0, 6.0, 0.0, 24.0,
       {{"cafe", 2}}, {.cost = 6.0, .count = 1, .profit = 10.0, .revenue = 16.0}, 16.0},
      {"costed, 25 % off and 16 % tax on the 15 left", {{"cafe", 2, 10.0}}, 20.0, 5.0, 2.4, 17.4, {},
       {.cost = 4.0, .count = 1, .profit = 11.0, .revenue = 15.0}, 17.4},
      {"costed, 25 % off with tax, one back (refund 8.7)", {{"cafe", 2, 10.0}}, 20.0, 5.0, 2.4, 17.4, {{"cafe", 1}},
       {.cost = 2.0, .count = 1, .profit = 5.5, .revenue = 7.5}, 8.7},
      {"a line's own 4 off stays on it, the cart's 10 % of the 20 left is spread",
       {{"cafe", 2, 10.0, 4.0}, {"te", 1, 4.0}}, 24.0, 6.0, 0.0, 18.0, {},
       {.cost = 5.0, .count = 1, .profit = 13.0, .revenue = 18.0}, 18.0},
      {"the house account charges nothing, tax or not", {{"cafe", 1, 5.0}}, 5.0, 0.0, 0.8, 5.8, {},
       {.cost = 2.0, .count = 1, .profit = -2.0, .revenue = 0.0}, 0.0, "house"},
  };
  int dayOfMay = 9;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case sells on a day of its own, from 10 May on. A report over that day then sees one
    // sale only, and the list of days at the end has the same order as the cases.
    ++dayOfMay;
    NewSale sold{.workingTurnId = "t1", .paymentMethod = c.method, .total = c.total, .amountPaid = c.total,
                 .subtotal = c.subtotal, .discount = c.discount, .taxAmount = c.tax, .createdAt = day(dayOfMay)};
    for (const Line& l : c.lines) {
      // The line total takes off only the line's own discount. What the cart took off shows up
      // solely in the sale's discount and total, and the report has to spread it over the lines.
      const double gross = l.price * static_cast<double>(l.quantity);
      sold.items.push_back({.discountAmount = l.discount,
                            .discountType = l.discount > 0 ? std::optional<std::string>("fixed") : std::nullopt,
                            .discountValue = l.discount,
                            .price = l.price,
                            .productId = l.product,
                            .quantity = l.quantity,
                            .total = gross - l.discount});
    }
    const std::string saleId = runUntilComplete(sales().createSale(sold));
    for (const auto& [productId, units] : c.returned) {
      std::string lineId;
      // A return names sale lines, not products, so the line is looked up by its product. This
      // works because no case lists the same product twice.
      for (const SaleItem& item : runUntilComplete(sales().getSaleItems(saleId)))
        if (item.productId == productId) lineId = item.id;
      runUntilComplete(
          db->returnsDao().createReturn(saleId, {{lineId, units}}, ReturnReason::damaged, std::nullopt, "ana"));
    }
    const DateTime from = day(dayOfMay, 0);
    const DateTime to = day(dayOfMay, 23);
    const ProfitReport profit = runUntilComplete(sales().getProfitReport(from, to));
    EXPECT_EQ(profit.count, c.expected.count);
    // The shares and taxes here are not all exact in binary, so amounts are compared with a
    // tolerance, field by field, and only the count exactly.
    EXPECT_NEAR(profit.revenue, c.expected.revenue, 1e-9);
    EXPECT_NEAR(profit.cost, c.expected.cost, 1e-9);
    EXPECT_NEAR(profit.profit, c.expected.profit, 1e-9);
    const double netSales = runUntilComplete(sales().getSalesSummary(from, to)).totalSales;
    EXPECT_NEAR(netSales, c.netSales, 1e-9);
    // With no cost, profit equals revenue, so this would catch a cart discount that was
    // overlooked: 2 off 20 would show a profit of 20 against net sales of 18.
    if (c.expected.cost == 0.0) {
      EXPECT_LE(profit.profit, netSales + 1e-9);
    }
    // The day's profit is the same computation.
    const auto days = waitForEmission(sales().watchProfitByDay(from, to));
    ASSERT_EQ(days.size(), 1u);
    EXPECT_NEAR(days[0].revenue, c.expected.revenue, 1e-9);
    EXPECT_NEAR(days[0].cost, c.expected.cost, 1e-9);
    EXPECT_NEAR(days[0].profit, c.expected.profit, 1e-9);
  }
  // All of time matches every sale with its lines in one pass: the same figures.
  ProfitReport all;
  // Only count, revenue and cost are added up. The profit in this report stays at its default and
  // is not compared.
  for (const Case& c : cases) {
    all.count += c.expected.count;
    all.revenue += c.expected.revenue;
    all.cost += c.expected.cost;
  }
  const ProfitReport profit = runUntilComplete(sales().getProfitReport(std::nullopt, std::nullopt));
  EXPECT_EQ(profit.count, all.count);
  EXPECT_NEAR(profit.revenue, all.revenue, 1e-9);
  EXPECT_NEAR(profit.cost, all.cost, 1e-9);
  const auto days = waitForEmission(sales().watchProfitByDay(std::nullopt, std::nullopt));
  // One row per case, since no two cases share a day; the loop below relies on this to pair row i
  // with case i.
  ASSERT_EQ(days.size(), std::size(cases));
  for (std::size_t i = 0; i < days.size(); ++i) {
    SCOPED_TRACE(cases[i].name);
    EXPECT_NEAR(days[i].revenue, cases[i].expected.revenue, 1e-9);
    EXPECT_NEAR(days[i].cost, cases[i].expected.cost, 1e-9);
  }
  expectBothProfitRoadsAgree();
}

TEST_F(SalesReportQueriesTest, GrowthComparesWithTheWindowItIsGiven) {
  sale({.id = "today-morning", .total = 50.0, .createdAt = day(10, 8)});
  sale({.id = "yesterday-morning", .total = 40.0, .createdAt = day(9, 8)});
  sale({.id = "yesterday-afternoon", .total = 60.0, .createdAt = day(9, 16)});
  // From midnight to 09:00, so the sale at 08:00 is inside and the one at 16:00 is not. Growth is
  // (50 - 40) / 40 = 25 %; against the whole of yesterday, 100, it would be -50 %.
  const SalesGrowthWindow yesterdayMorning{day(9, 0), day(9, 9)};
  const SalesGrowth growth =
      waitForEmission(sales().watchSalesGrowth(day(10, 0), localTime(2024, 5, 10, 23, 59, 59), yesterdayMorning));
  EXPECT_EQ(growth, (SalesGrowth{.current = 50.0, .growthPct = 25.0, .previous = 40.0}));
  // The one-off read on a session must give the same figures as the watched one for the same range
  // and window.
  const SalesGrowth once = runUntilComplete(db->run({}, [&](DatabaseSession& session) {
    return SalesDao::salesGrowthOn(session, day(10, 0), localTime(2024, 5, 10, 23, 59, 59), yesterdayMorning);
  }));
  EXPECT_EQ(once, growth);
}

TEST_F(SalesReportQueriesTest, GrowthComparesWithTheWindowOfTheSameLengthBefore) {
  sale({.id = "may10", .total = 100.0, .createdAt = day(10)});
  // This sale and the next sit on either side of a window edge. The day before 10 May begins at
  // this very second, and the sale of 1000 one second earlier must stay out of it.
  sale({.id = "may9-first-second", .total = 40.0, .createdAt = day(9, 0)});
  sale({.id = "may8-last-second", .total = 1000.0, .createdAt = localTime(2024, 5, 8, 23, 59, 59)});
  // Read once, so that the ages of both sales and the end used in the last case refer to the same
  // moment. The May 2024 sales stay out of the 30-day windows only if the clock is more than 60
  // days past them.
  const std::int64_t now = DateTime::now().secondsSinceEpoch();
  sale({.id = "45-days-ago", .total = 10.0, .createdAt = DateTime::fromSeconds(now - 45 * kDay)});
  sale({.id = "10-days-ago", .total = 5.0, .createdAt = DateTime::fromSeconds(now - 10 * kDay)});

  struct Case {
    const char* name;
    std::optional<DateTime> start;
    std::optional<DateTime> end;
    SalesGrowth expected;
  };
  // Growth is the change divided by the earlier figure: (100 - 40) / 40 is 150 %, (40 - 1000) /
  // 1000 is -96 % and (5 - 10) / 10 is -50 %. With nothing sold before there is no divisor, and
  // the growth is 0.
  const Case cases[] = {
      {"one day against the day before",
       day(10, 0),
       localTime(2024, 5, 10, 23, 59, 59),
       {.current = 100.0, .growthPct = 150.0, .previous = 40.0}},
      {"a fall",
       day(9, 0),
       localTime(2024, 5, 9, 23, 59, 59),
       {.current = 40.0, .growthPct = -96.0, .previous = 1000.0}},
      {"no sales before: no growth",
       day(8, 0),
       localTime(2024, 5, 8, 23, 59, 59),
       {.current = 1000.0, .growthPct = 0.0, .previous = 0.0}},
      {"no dates: the last 30 days against the 30 before them",
       std::nullopt,
       std::nullopt,
       {.current = 5.0, .growthPct = -50.0, .previous = 10.0}},
      {"only an end: the 30 days up to it against the 30 before",
       std::nullopt,
       DateTime::fromSeconds(now),
       {.current = 5.0, .growthPct = -50.0, .previous = 10.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const SalesGrowth growth = waitForEmission(sales().watchSalesGrowth(c.start, c.end));
    EXPECT_EQ(growth.current, c.expected.current);
    EXPECT_EQ(growth.previous, c.expected.previous);
    // The percentage comes from a division and may be off in its last bits, whereas the two sums
    // above are exact.
    EXPECT_DOUBLE_EQ(growth.growthPct, c.expected.growthPct);
  }
}

TEST_F(SalesReportQueriesTest, TopProductsPutTheLinesOfDeletedProductsInOneRow) {
  // The sale's own total is 0, so the revenue in the ranking can only come from its lines.
  sale({.id = "s1", .total = 0.0, .createdAt = day(6)});
  line("s1", "cafe", 3, 15.0);
  line("s1", "te", 4, 4.0);
  line("s1", std::nullopt, 2, 6.0);  // two products deleted since
  line("s1", std::nullopt, 5, 10.0);
  sale({.id = "s2", .total = 0.0, .createdAt = day(7)});
  line("s2", "cafe", 2, 10.0);
  sale({.id = "outside", .total = 0.0, .createdAt = day(20)});
  // Fifty teas would put Té at the top if the range were not kept.
  line("outside", "te", 50, 50.0);

  // The ranking goes by units, 7, 5 and 4, not by money: Café earns 25 and still comes after the
  // deleted products with 16. These are gathered from two lines, 2 + 5 units and 6 + 10 in
  // revenue, under an empty product id.
  const std::vector<TopProduct> top{
      {.code = "-", .name = "Producto eliminado", .productId = "", .quantity = 7, .revenue = 16.0},
      {.code = "C1", .name = "Café", .productId = "cafe", .quantity = 5, .revenue = 25.0},
      {.code = "-", .name = "Té", .productId = "te", .quantity = 4, .revenue = 4.0}};
  EXPECT_EQ(waitForEmission(sales().watchTopProducts(day(6, 0), day(8, 0), 10)), top);
  // The limit cuts the finished ranking, so the first two rows are the same as in the longer list.
  EXPECT_EQ(waitForEmission(sales().watchTopProducts(day(6, 0), day(8, 0), 2)),
            (std::vector<TopProduct>{top[0], top[1]}));
}

TEST_F(SalesReportQueriesTest, DailyListsCountASaleOnItsLocalDayInAnyZone) {
  // In this notation the sign is the reverse of the usual one: EST+5 lies five hours behind UTC
  // and JST-9 nine hours ahead.
  for (const char* zone : {"EST+5", "JST-9", "UTC0"}) {
    SCOPED_TRACE(zone);
    // Has to come before the times below are built, because localTime must turn them into moments
    // of this zone.
    ScopedTimeZone inZone(zone);
    // Every pass uses the same ids again, so the tables are emptied first, the lines before the
    // sales they belong to.
    runUntilComplete(db->customStatement("DELETE FROM sale_items"));
    runUntilComplete(db->customStatement("DELETE FROM sales"));
    // An hour apart, on both sides of local midnight. In EST both moments fall on 7 May in UTC and
    // in JST both on 6 May, so grouping by the UTC day would merge them into one row.
    sale({.id = "late", .total = 10.0, .createdAt = localTime(2024, 5, 6, 23, 30)});
    line("late", "cafe", 1, 10.0);
    sale({.id = "early", .total = 20.0, .createdAt = localTime(2024, 5, 7, 0, 30), .paymentMethod = "card"});
    line("early", "te", 4, 20.0);
    const DateTime may6 = localTime(2024, 5, 6);
    const DateTime may7 = localTime(2024, 5, 7);

    EXPECT_EQ(waitForEmission(sales().watchSalesByDay(std::nullopt, std::nullopt)),
              (std::vector<SalesDayTotal>{{.count = 1, .date = may6, .total = 10.0},
                                          {.count = 1, .date = may7, .total = 20.0}}));
    // One coffee costs 2 and four teas cost 4, which leaves 10 - 2 = 8 and 20 - 4 = 16.
    EXPECT_EQ(waitForEmission(sales().watchProfitByDay(std::nullopt, std::nullopt)),
              (std::vector<ProfitDayTotal>{{.cost = 2.0, .date = may6, .profit = 8.0, .revenue = 10.0},
                                           {.cost = 4.0, .date = may7, .profit = 16.0, .revenue = 20.0}}));
    // The range starts exactly at local midnight, which leaves out the sale made half an hour
    // before.
    EXPECT_EQ(waitForEmission(sales().watchSalesByDayByPaymentMethod(may7, std::nullopt)),
              (std::vector<SalesDayMethodTotal>{{.date = may7, .methodKey = "card", .total = 20.0}}));
  }
}

// The daily, weekday and per-day-and-method figures sum each local day by its
// bounds; each must hold exactly the sales SQLite's own local date gives it,
// at 00:00:00 and 23:59:59, on the nights the clock moves (at 02:00, or at
// midnight itself, so that the day begins at 01:00) and in a zone 5:45 off.
TEST_F(SalesReportQueriesTest, DailyFiguresHoldTheSalesOfTheirLocalDateAtEachEndOfTheDay) {
  // M3.2.0 is the second Sunday of March and M11.1.0 the first Sunday of November, 10 March and 3
  // November in 2024. A number after the slash is the hour of the change, 02:00 if none is given.
  // The last zone is 5:45 ahead of UTC and does not change its clock.
  const char* zones[] = {"UTC0", "EST5EDT,M3.2.0,M11.1.0", "CST5CDT,M3.2.0/0,M11.1.0/1", "<+0545>-5:45"};
  // The day before, the day of and the day after each of the two clock changes.
  const int days[][2] = {{3, 9}, {3, 10}, {3, 11}, {11, 2}, {11, 3}, {11, 4}};
  for (const char* zone : zones) {
    SCOPED_TRACE(zone);
    ScopedTimeZone inZone(zone);
    runUntilComplete(db->customStatement("DELETE FROM sale_items"));
    runUntilComplete(db->customStatement("DELETE FROM sales"));
    int n = 0;
    for (const auto& [month, dayOfMonth] : days) {
      const std::int64_t midnight = localTime(2024, month, dayOfMonth).secondsSinceEpoch();
      const std::int64_t lastSecond = localTime(2024, month, dayOfMonth, 23, 59, 59).secondsSinceEpoch();
      // Both sides of each end of the day, and one moment an hour after its start. Neighbouring
      // days partly repeat the same moments, so several sales can share a second; their ids and
      // totals still differ.
      for (const std::int64_t at : {midnight - 1, midnight, midnight + 3600, lastSecond, lastSecond + 1}) {
        const std::string id = "s" + std::to_string(++n);
        sale({.id = id, .total = static_cast<double>(n), .createdAt = DateTime::fromSeconds(at),
              .paymentMethod = n % 2 ? "cash" : "card"});
        // One coffee per sale at the sale's full total. The cost of a day is then simply 2 times
        // its number of sales, which the expected profit below makes use of.
        line(id, "cafe", 1, static_cast<double>(n));
      }
    }
    const auto sql = [this](const std::string& text) { return runUntilComplete(db->customSelect(text)); };
    const auto date = [](const sqlite::SqlValue& text) { return DateTime::parse(std::get<std::string>(text)); };
    // SQLite may hand back a number as an integer or as a real, and the expected totals need a
    // double either way.
    const auto number = [](const sqlite::SqlValue& value) {
      return std::holds_alternative<std::int64_t>(value) ? static_cast<double>(std::get<std::int64_t>(value))
                                                         : std::get<double>(value);
    };
    // The reference the reports are measured against: SQLite converts each sale's own time to a
    // local date, with no day bounds involved.
    const std::string day = "DATE(created_at, 'unixepoch', 'localtime')";

    std::vector<SalesDayTotal> byDay;
    std::vector<ProfitDayTotal> profitByDay;
    for (const auto& row : sql("SELECT " + day + " AS d, SUM(total) AS t, COUNT(*) AS c FROM sales GROUP BY d ORDER BY d")) {
      byDay.push_back({.count = std::get<std::int64_t>(row.at("c")), .date = date(row.at("d")), .total = number(row.at("t"))});
      profitByDay.push_back({.cost = 2.0 * static_cast<double>(byDay.back().count), .date = byDay.back().date,
                             .profit = byDay.back().total - 2.0 * static_cast<double>(byDay.back().count),
                             .revenue = byDay.back().total});
    }
    EXPECT_EQ(waitForEmission(sales().watchSalesByDay(std::nullopt, std::nullopt)), byDay);
    EXPECT_EQ(waitForEmission(sales().watchProfitByDay(std::nullopt, std::nullopt)), profitByDay);

    std::vector<SalesDayMethodTotal> byDayAndMethod;
    for (const auto& row : sql("SELECT " + day + " AS d, payment_method AS pm, SUM(total) AS t FROM sales "
                               "GROUP BY d, pm ORDER BY d, pm")) {
      byDayAndMethod.push_back({.date = date(row.at("d")), .methodKey = std::get<std::string>(row.at("pm")),
                                .total = number(row.at("t"))});
    }
    auto methods = waitForEmission(sales().watchSalesByDayByPaymentMethod(std::nullopt, std::nullopt));
    // The order of the methods within a day is not part of this check, so the rows are put in the
    // order of the query above, by date and then by method.
    std::stable_sort(methods.begin(), methods.end(), [](const auto& a, const auto& b) {
      return a.date == b.date ? a.methodKey < b.methodKey : a.date < b.date;
    });
    EXPECT_EQ(methods, byDayAndMethod);

    std::vector<SalesWeekdayTotal> byWeekday;
    for (const auto& row : sql("SELECT CAST(strftime('%w', created_at, 'unixepoch', 'localtime') AS INTEGER) AS wd, "
                               "SUM(total) AS t, COUNT(*) AS c FROM sales GROUP BY wd ORDER BY wd")) {
      const auto weekday = static_cast<int>(std::get<std::int64_t>(row.at("wd")));
      // SQLite numbers the days from 0 for Sunday to 6, the report from 1 for Monday to 7. Only
      // the 0 has to change, and as the rows are already sorted, Sunday still comes first.
      byWeekday.push_back({.count = std::get<std::int64_t>(row.at("c")), .total = number(row.at("t")),
                           .weekday = weekday == 0 ? 7 : weekday});
    }
    EXPECT_EQ(waitForEmission(sales().watchSalesByWeekday(std::nullopt, std::nullopt)), byWeekday);

    // A range that starts and ends inside days keeps to its own seconds.
    const DateTime from = DateTime::fromSeconds(localTime(2024, 3, 10).secondsSinceEpoch() + 1);
    // With a start one second into 10 March and an end at the last second of 3 November, a report
    // that added up whole days would take in sales stored at the starting moment itself, which the
    // query below leaves out.
    const DateTime to = DateTime::fromSeconds(localTime(2024, 11, 3, 23, 59, 59).secondsSinceEpoch());
    const auto inRange = sql("SELECT " + day + " AS d, SUM(total) AS t, COUNT(*) AS c FROM sales WHERE created_at >= " +
                             std::to_string(from.secondsSinceEpoch()) + " AND created_at <= " +
                             std::to_string(to.secondsSinceEpoch()) + " GROUP BY d ORDER BY d");
    std::vector<SalesDayTotal> ranged;
    for (const auto& row : inRange) {
      ranged.push_back({.count = std::get<std::int64_t>(row.at("c")), .date = date(row.at("d")), .total = number(row.at("t"))});
    }
    EXPECT_EQ(waitForEmission(sales().watchSalesByDay(from, to)), ranged);
  }
}

// A peer may store a sale's time with a fraction of a second, or as a text.
TEST_F(SalesReportQueriesTest, DailyFiguresTakeAFractionOfASecondAndLeaveOutATimeThatIsNoNumber) {
  sale({.id = "before-midnight", .total = 10.0, .createdAt = day(6, 0)});
  sale({.id = "noon", .total = 20.0, .createdAt = day(6)});
  sale({.id = "worded", .total = 40.0, .createdAt = day(7)});
  // Half a second before the midnight that begins 6 May, so the sale belongs to 5 May. Rounding
  // the time up would move it to the next day.
  const std::string lastHalfSecond = std::to_string(day(6, 0).secondsSinceEpoch() - 1) + ".5";
  // The value is put in without quotes, so SQLite stores a number with a fraction; the next
  // statement stores a text.
  runUntilComplete(db->customStatement("UPDATE sales SET created_at = " + lastHalfSecond + " WHERE id = 'before-midnight'"));
  runUntilComplete(db->customStatement("UPDATE sales SET created_at = 'ayer' WHERE id = 'worded'"));
  const std::vector<SalesDayTotal> days{{.count = 1, .date = day(5, 0), .total = 10.0},
                                        {.count = 1, .date = day(6, 0), .total = 20.0}};
  EXPECT_EQ(waitForEmission(sales().watchSalesByDay(std::nullopt, std::nullopt)), days);
  // SQLite sorts any text after every number, so a bare comparison with the start would let the
  // worded time through. With this range, too, it must stay out.
  EXPECT_EQ(waitForEmission(sales().watchSalesByDay(day(5, 0), std::nullopt)), days);
  // 5 May 2024 was a Sunday and 6 May a Monday, hence the numbers 7 and 1.
  EXPECT_EQ(waitForEmission(sales().watchSalesByWeekday(std::nullopt, std::nullopt)),
            (std::vector<SalesWeekdayTotal>{{.count = 1, .total = 10.0, .weekday = 7},
                                            {.count = 1, .total = 20.0, .weekday = 1}}));
}

TEST_F(SalesReportQueriesTest, WeekdaysRunFromMondayOneToSundaySevenWithSundayFirst) {
  sale({.id = "sunday", .total = 10.0, .createdAt = day(5)});
  sale({.id = "monday", .total = 20.0, .createdAt = day(6)});
  sale({.id = "monday-late", .total = 5.0, .createdAt = day(6, 23)});
  sale({.id = "saturday", .total = 7.0, .createdAt = day(11)});
  // Sunday carries the highest number and still leads the list. Monday joins its two sales, 20 +
  // 5, and weekdays without sales get no row at all.
  EXPECT_EQ(waitForEmission(sales().watchSalesByWeekday(std::nullopt, std::nullopt)),
            (std::vector<SalesWeekdayTotal>{{.count = 1, .total = 10.0, .weekday = 7},
                                            {.count = 2, .total = 25.0, .weekday = 1},
                                            {.count = 1, .total = 7.0, .weekday = 6}}));
  // Start and end are the same midnight, so the range is a single second in which nothing was
  // sold.
  EXPECT_EQ(waitForEmission(sales().watchSalesByWeekday(day(6, 0), day(6, 0))), std::vector<SalesWeekdayTotal>{});
}

TEST_F(SalesReportQueriesTest, SalesByServingUserLeaveOutSalesWithoutOne) {
  sale({.id = "a1", .total = 10.0, .createdAt = day(6), .userId = "ana"});
  sale({.id = "a2", .total = 30.0, .createdAt = day(7), .userId = "ana"});
  sale({.id = "b1", .total = 50.0, .createdAt = day(7), .userId = "bruno"});
  // The largest total of all, so a row for sales without a user would come out on top.
  sale({.id = "nobody", .total = 100.0, .createdAt = day(7)});
  // Ordered by money and not by number of sales: Bruno's single 50 comes before Ana's two sales,
  // 10 + 30.
  EXPECT_EQ(waitForEmission(sales().watchSalesByTurn(std::nullopt, std::nullopt)),
            (std::vector<SalesUserTotal>{{.count = 1, .total = 50.0, .userName = "Bruno"},
                                         {.count = 2, .total = 40.0, .userName = "Ana"}}));
  // Starting on 7 May drops Ana's first sale, which leaves her one sale of 30.
  EXPECT_EQ(waitForEmission(sales().watchSalesByTurn(day(7, 0), std::nullopt)),
            (std::vector<SalesUserTotal>{{.count = 1, .total = 50.0, .userName = "Bruno"},
                                         {.count = 1, .total = 30.0, .userName = "Ana"}}));
}

TEST_F(SalesReportQueriesTest, DeadStockListsEveryProductWithoutASaleLineInTheRange) {
  product("agua", "Agua", std::nullopt, 0.5, 0.0);
  sale({.id = "in-range", .total = 0.0, .createdAt = day(6)});
  line("in-range", "cafe", 1, 5.0);
  line("in-range", std::nullopt, 1, 5.0);  // a deleted product's line excludes nothing
  // Té was sold, but before the range. It is dead stock for 5 to 7 May and no longer once the
  // range is open.
  sale({.id = "before", .total = 0.0, .createdAt = day(1)});
  line("before", "te", 1, 1.0);

  const DeadStockProduct agua{.code = "", .name = "Agua", .productId = "agua", .stock = 0.0};
  const DeadStockProduct te{.code = "", .name = "Té", .productId = "te", .stock = 0.0};
  const DeadStockProduct zumo{.code = "Z1", .name = "Zumo", .productId = "zumo", .stock = -2.0};
  // Neither being inactive nor having no stock, or less than none, keeps a product off the list:
  // Zumo and Agua both appear. Café is the only one sold in the range.
  EXPECT_EQ(waitForEmission(sales().watchDeadStock(day(5, 0), day(7, 0))), (std::vector{agua, te, zumo}));
  EXPECT_EQ(waitForEmission(sales().watchDeadStock(std::nullopt, std::nullopt)), (std::vector{agua, zumo}));
}

TEST_F(SalesReportQueriesTest, DeadStockIsInTheByteOrderOfNamesAndAnEmptyRangeSellsNothing) {
  product("agua", "agua", std::nullopt, 0.5, 1.0);  // lower case sorts after every upper case
  product("agave", "Ágave", std::nullopt, 0.5, 1.0);  // and a letter with an accent after both
  // Sold on 6 May, two weeks before the range asked for, so even Café counts as dead.
  sale({.id = "s1", .total = 10.0, .createdAt = day(6)});
  line("s1", "cafe", 2, 10.0);

  std::vector<std::string> names;
  for (const DeadStockProduct& product : waitForEmission(sales().watchDeadStock(day(20, 0), day(21, 0)))) {
    names.push_back(product.name);
  }
  // In UTF-8 the capitals C, T and Z come before the small a, and the first byte of Á is higher
  // than any ASCII letter. A sort that followed the language would mix these names differently.
  EXPECT_EQ(names, (std::vector<std::string>{"Café", "Té", "Zumo", "agua", "Ágave"}));

  // For a range without sales the other reports give default figures or an empty list; no row of
  // zeros is made up.
  EXPECT_EQ(runUntilComplete(sales().getProfitReport(day(20, 0), day(21, 0))), ProfitReport{});
  EXPECT_EQ(waitForEmission(sales().watchTopProducts(day(20, 0), day(21, 0), 10)), std::vector<TopProduct>{});
  EXPECT_EQ(waitForEmission(sales().watchProfitByDay(day(20, 0), day(21, 0))), std::vector<ProfitDayTotal>{});
}

// Ranges that hold most of the sales and ranges that hold few are read in
// different ways; each gives the same answer at the edges of the range, for
// a fully returned line (still a sale line), a deleted product's line, a
// line whose sale is gone and names shared by two products.
TEST_F(SalesReportQueriesTest, DeadStockIsTheSameForWideAndNarrowRanges) {
  product("agua", "Agua", std::nullopt, 0.5, 1.0);
  // Two products with one name. Pan-b is stored first and stands first in every expected list, so
  // neither the id nor the code may decide between them.
  product("pan-b", "Pan", "P2", 0.5, 1.0);
  product("pan-a", "Pan", "P1", 0.5, 1.0);
  sale({.id = "first", .total = 0.0, .createdAt = day(1, 8)});
  line("first", "te", 1, 1.0);
  sale({.id = "mid", .total = 0.0, .createdAt = day(5)});
  line("mid", "cafe", 1, 2.0);
  line("mid", "zumo", 2, 6.0);
  // Everything sold of Zumo is marked as returned, yet its line still keeps it out of the dead
  // stock wherever the range takes in this sale.
  runUntilComplete(db->customStatement("UPDATE sale_items SET returned_quantity = quantity WHERE product_id = 'zumo'"));
  sale({.id = "last", .total = 0.0, .createdAt = day(10, 20)});
  line("last", std::nullopt, 1, 1.0);
  line("last", "agua", 1, 1.0);
  // A line may name a sale that does not exist only while the foreign keys are off. They are
  // switched back on right after it.
  runUntilComplete(db->customStatement("PRAGMA foreign_keys = OFF"));
  // This line has no sale and so no date. It must not count as a sale in any range, not even the
  // open one, which is why pan-a is in every expected list.
  line("gone", "pan-a", 1, 1.0);
  runUntilComplete(db->customStatement("PRAGMA foreign_keys = ON"));

  const auto second = [](DateTime at, int seconds) { return DateTime::fromSeconds(at.secondsSinceEpoch() + seconds); };
  // Both ends belong to the range. Starting exactly at the first sale keeps Té sold, one second
  // later makes it dead; ending one second before the last sale does the same to Agua.
  const struct {
    std::optional<DateTime> start, end;
    std::string dead;  // product ids in the report's order
  } cases[] = {
      {std::nullopt, std::nullopt, "pan-b pan-a"},
      {day(1, 8), day(10, 20), "pan-b pan-a"},
      {second(day(1, 8), 1), day(10, 20), "pan-b pan-a te"},
      {day(1, 8), second(day(10, 20), -1), "agua pan-b pan-a"},
      {day(2), std::nullopt, "pan-b pan-a te"},
      {std::nullopt, day(1, 8), "agua cafe pan-b pan-a zumo"},
      {day(5, 0), day(5, 23), "agua pan-b pan-a te"},
      {day(9, 0), day(10, 20), "cafe pan-b pan-a te zumo"},
      {second(day(10, 20), 1), std::nullopt, "agua cafe pan-b pan-a te zumo"},
  };
  for (const auto& c : cases) {
    std::string dead;
    for (const DeadStockProduct& product : waitForEmission(sales().watchDeadStock(c.start, c.end))) {
      // Joining the ids with blanks checks members and order in a single comparison, and a failure
      // prints both lists in full.
      dead += (dead.empty() ? "" : " ") + product.productId;
    }
    EXPECT_EQ(dead, c.dead) << (c.start ? c.start->toIso8601() : "open") << " to "
                            << (c.end ? c.end->toIso8601() : "open");
  }
}

TEST_F(SalesReportQueriesTest, ProfitByDayKeepsTheDayOfASaleWithoutLinesAndPricesEachLineOfAProduct) {
  // It charged 5 but has no lines. Profit is built from lines, so its day shows zeros, and the row
  // itself must remain.
  sale({.id = "empty", .total = 5.0, .createdAt = day(6)});
  sale({.id = "s1", .total = 15.0, .createdAt = day(7)});
  line("s1", "cafe", 2, 10.0);
  line("s1", "te", 1, 5.0);
  sale({.id = "s2", .total = 15.0, .createdAt = day(7, 18)});
  line("s2", "cafe", 3, 15.0);

  // On 7 May the coffees of two sales and one tea cost 2 x 2 + 1 + 3 x 2 = 11, against a revenue
  // of 10 + 5 + 15 = 30.
  EXPECT_EQ(waitForEmission(sales().watchProfitByDay(std::nullopt, std::nullopt)),
            (std::vector<ProfitDayTotal>{{.cost = 0.0, .date = day(6, 0), .profit = 0.0, .revenue = 0.0},
                                         {.cost = 11.0, .date = day(7, 0), .profit = 19.0, .revenue = 30.0}}));
  // The sale without lines adds nothing to the money but is counted, so the count is 3.
  EXPECT_EQ(runUntilComplete(sales().getProfitReport(std::nullopt, std::nullopt)),
            (ProfitReport{.cost = 11.0, .count = 3, .profit = 19.0, .revenue = 30.0}));
  expectBothProfitRoadsAgree();
}

TEST_F(SalesReportQueriesTest, CustomersRankedByMoneyAndTheirShareOfSales) {
  // Asked before any sale is stored: the share of sales with a customer has nothing to divide by,
  // and the result is the default figures.
  EXPECT_EQ(waitForEmission(sales().watchCustomerStats(std::nullopt, std::nullopt)), CustomerStats{});
  runUntilComplete(db->customers().insert(
      CustomersCompanion::insert("Eva", {.id = std::string("eva"), .phone = std::optional<std::string>("555")})));
  runUntilComplete(db->customers().insert(CustomersCompanion::insert("Luis", {.id = std::string("luis")})));
  sale({.id = "e1", .total = 10.0, .createdAt = day(6), .customerId = "eva"});
  sale({.id = "e2", .total = 20.0, .createdAt = day(7), .customerId = "eva"});
  sale({.id = "l1", .total = 50.0, .createdAt = day(7), .customerId = "luis"});
  sale({.id = "none", .total = 100.0, .createdAt = day(7)});

  // Luis comes first with one purchase of 50, ahead of Eva's two that make 30, so money decides
  // and not the number of purchases.
  const TopCustomer luis{.customerId = "luis", .name = "Luis", .purchaseCount = 1, .totalSpent = 50.0};
  const TopCustomer eva{.customerId = "eva", .name = "Eva", .phone = "555", .purchaseCount = 2, .totalSpent = 30.0};
  EXPECT_EQ(waitForEmission(sales().watchTopCustomers(std::nullopt, std::nullopt, 10)), (std::vector{luis, eva}));
  EXPECT_EQ(waitForEmission(sales().watchTopCustomers(std::nullopt, std::nullopt, 1)), (std::vector{luis}));
  // From 7 May on only one of Eva's purchases is left, and her row is still the second.
  EXPECT_EQ(waitForEmission(sales().watchTopCustomers(day(7, 0), std::nullopt, 10)).at(1).purchaseCount, 1);

  // Three of the four sales have a customer, 75 %. The fourth counts towards the total but not as
  // a customer of its own.
  EXPECT_EQ(waitForEmission(sales().watchCustomerStats(std::nullopt, std::nullopt)),
            (CustomerStats{.assignmentRate = 75.0,
                           .salesWithCustomer = 3,
                           .salesWithoutCustomer = 1,
                           .totalSales = 4,
                           .uniqueCustomers = 2}));
}

TEST_F(SalesReportQueriesTest, InventoryValueCountsEveryRowAndFollowsIngredients) {
  runUntilComplete(db->ingredients().insert(
      IngredientsCompanion::insert("Leche", 1.5, 5.0, 0.0, UnitType::g, {.id = std::string("leche")})));
  // A lasting listener, since the change to an ingredient further down must bring a second
  // valuation without a new request.
  testing::Listener<InventoryValuation> valuation(sales().watchInventoryValuation());
  valuation.waitFor(1);
  // 10 × 2 + 0 × 1 − 2 × 3 (a negative stock lowers it) and 5 × 1.5.
  EXPECT_EQ(valuation.values.back(),
            (InventoryValuation{.ingredientsValue = 7.5, .productsValue = 14.0, .totalValue = 21.5}));

  // One unit at 1.5 is left, so the total becomes 14 + 1.5 = 15.5 while the products' part does
  // not change.
  runUntilComplete(db->customUpdate("UPDATE ingredients SET stock = 1 WHERE id = 'leche'", {}, {"ingredients"}));
  valuation.waitFor(2);
  EXPECT_EQ(valuation.values.back().totalValue, 15.5);
}

}  // namespace
}  // namespace tarvex
