// SPDX-License-Identifier: MIT
// The transactions list with its filters, line counts and summary, and the Z
// report of a working turn: its sales, the returns of its time window, the
// cash method and the reconciliation.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/tables/currencies.h"
#include "data/tables/customers.h"
#include "sales_reports_fixture.h"
#include "support/database_rows.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using testing::Listener;
using testing::localTime;
using testing::settleDatabase;
using testing::runUntil;
using testing::runUntilComplete;
using testing::StoredSale;
using testing::waitForEmission;
using Ids = std::vector<std::string>;
using Filter = TransactionFilter;

// Keeps the order of the items, so comparing the result with an Ids literal checks the sorting and
// the membership at once, and a sale listed twice would show up as well.
Ids idsOf(const std::vector<TransactionItem>& items) {
  Ids ids;
  for (const auto& item : items) ids.push_back(item.sale.id);
  return ids;
}

class SalesListTest : public testing::SalesReportsTest {
 protected:
  // A local time on 6 May 2024, the day the fixture opens turn t1 at 08:00. With the day fixed,
  // the hour alone decides where a sale stands in the list.
  DateTime at(int hour, int minute = 0, int second = 0) { return localTime(2024, 5, 6, hour, minute, second); }
};

// The sales are stored in the order s1, s2, s3 but dated 10:00, 11:00 and 09:00, so neither
// insertion order nor id order can pass for newest first.
TEST_F(SalesListTest, ListsEachSaleWithItsUserCurrencyAndLineCountNewestFirst) {
  // The fixture stores no currency, so the row that s1 points to is made here first.
  runUntilComplete(db->currencies().insert(CurrenciesCompanion::insert("USD", "Dólar", {.id = std::string("usd")})));
  sale({.id = "s1", .total = 12.0, .createdAt = at(10), .userId = "ana", .currencyId = "usd"});
  for (int i = 0; i < 3; ++i) line("s1", std::nullopt, 2, 4.0);
  sale({.id = "s2", .total = 5.0, .createdAt = at(11)});
  sale({.id = "s3", .total = 7.0, .createdAt = at(9), .userId = "bruno"});
  line("s3", std::nullopt, 1, 7.0);

  const auto items = runUntilComplete(sales().getTransactions());
  // An assertion that stops the test, because the checks below index items 0 to 2 and would read
  // past the end of a shorter list.
  ASSERT_EQ(idsOf(items), (Ids{"s2", "s1", "s3"}));
  // s2 has no user, no currency and no lines. It must still be listed, with empty optionals and a
  // count of 0, and not be dropped for want of matching rows.
  EXPECT_EQ(items[0].user, std::nullopt);
  EXPECT_EQ(items[0].currency, std::nullopt);
  EXPECT_EQ(items[0].itemCount, 0);
  EXPECT_EQ(items[1].user->name, "Ana");
  EXPECT_EQ(items[1].currency->code, "USD");
  EXPECT_EQ(items[1].itemCount, 3);  // lines, not their 6 units
  EXPECT_EQ(items[1].sale.total, 12.0);
  EXPECT_EQ(items[2].user->name, "Bruno");
  EXPECT_EQ(items[2].itemCount, 1);

  // The read of a single sale must fill the same joined fields and line count as the list. An
  // unknown id gives an empty optional, not an error.
  const auto one = runUntilComplete(sales().getTransactionById("s1"));
  ASSERT_TRUE(one.has_value());
  EXPECT_EQ(one->sale.id, "s1");
  EXPECT_EQ(one->user->id, "ana");
  EXPECT_EQ(one->currency->id, "usd");
  EXPECT_EQ(one->itemCount, 3);
  EXPECT_FALSE(runUntilComplete(sales().getTransactionById("missing")).has_value());
}

// The totals 10, 20, 40 and 80 are chosen so that every subset of the four sales has its own sum.
// A summary over the wrong sales therefore cannot reach the right total by chance.
TEST_F(SalesListTest, FiltersNarrowTheListAndTheSummaryAgreesWithIt) {
  runUntilComplete(db->currencies().insert(CurrenciesCompanion::insert("USD", "Dólar", {.id = std::string("usd")})));
  runUntilComplete(db->customers().insert(CustomersCompanion::insert("Eva", {.id = std::string("eva")})));
  turn("t2", at(8), 0.0);
  // The evidence texts carry the characters the search cases probe: a blank and a percent sign
  // here, an underscore in sale-b, and upper case in sale-d.
  sale({.id = "sale-a", .total = 10.0, .createdAt = at(9), .userId = "ana", .customerId = "eva",
        .currencyId = "usd", .evidence = "ref 100%"});
  sale({.id = "sale-b", .total = 20.0, .createdAt = at(10), .paymentMethod = "card", .userId = "bruno",
        .evidence = "tx_9"});
  sale({.id = "sale-c", .total = 40.0, .createdAt = at(11), .turn = "t2", .customerId = "eva"});
  sale({.id = "sale-d", .total = 80.0, .createdAt = at(12), .paymentMethod = "house", .turn = "t2",
        .userId = "ana", .evidence = "REFX"});
  // Method and total of each sale by id, from which the expected summaries are added up below. It
  // has to be kept in step with the four sales above.
  const std::map<std::string, std::pair<std::string, double>> stored{
      {"sale-a", {"cash", 10.0}}, {"sale-b", {"card", 20.0}}, {"sale-c", {"cash", 40.0}}, {"sale-d", {"house", 80.0}}};

  // Every field after the name has a default, so a case can stop at its expected ids; turn and
  // customer come last because few cases set them.
  struct Case {
    const char* name;
    Filter filter{};
    Ids expected{};
    std::optional<std::string> turn{};
    std::optional<std::string> customer{};
  };
  // Half a second after sale-b. Compared with its fraction this start would shut sale-b out; cut
  // down to 10:00:00 it lets it in, as the case expects.
  const DateTime halfPastTen = DateTime::fromMicroseconds(at(10).microsecondsSinceEpoch() + 500'000);
  // In an SQL LIKE pattern "r_f" would match "ref" and "x%9" would match "tx_9", so the two empty
  // results show that typed wildcards are taken literally. The search "an" reaches sale-a and
  // sale-d through the user name Ana. Sale-c has no user and must not turn up there, though it is
  // listed when nothing is searched.
  const std::vector<Case> cases{
      {"no filter", {}, {"sale-d", "sale-c", "sale-b", "sale-a"}},
      {"both bounds inclusive", {.startDate = at(10), .endDate = at(11)}, {"sale-c", "sale-b"}},
      {"a bound's fraction of a second is dropped", {.startDate = halfPastTen}, {"sale-d", "sale-c", "sale-b"}},
      {"currency", {.currencyId = "usd"}, {"sale-a"}},
      {"serving user", {.userId = "ana"}, {"sale-d", "sale-a"}},
      {"payment method", {.paymentMethod = "cash"}, {"sale-c", "sale-a"}},
      {"user and method together", {.userId = "ana", .paymentMethod = "cash"}, {"sale-a"}},
      {"evidence, ASCII case ignored", {.searchQuery = "ref"}, {"sale-d", "sale-a"}},
      {"an underscore is only itself", {.searchQuery = "r_f"}, {}},
      {"a percent sign is only itself", {.searchQuery = "x%9"}, {}},
      {"a typed percent sign finds itself", {.searchQuery = "100%"}, {"sale-a"}},
      {"a blank matches blanks only", {.searchQuery = " "}, {"sale-a"}},
      {"empty search filters nothing", {.searchQuery = ""}, {"sale-d", "sale-c", "sale-b", "sale-a"}},
      {"user name; a sale without user is not found", {.searchQuery = "an"}, {"sale-d", "sale-a"}},
      {"sale id", {.searchQuery = "LE-B"}, {"sale-b"}},
      {"turn", {}, {"sale-d", "sale-c"}, "t2"},
      {"customer", {}, {"sale-c", "sale-a"}, std::nullopt, "eva"},
      {"turn and payment method", {.paymentMethod = "cash"}, {"sale-c"}, "t2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(idsOf(runUntilComplete(sales().getTransactions(c.filter, c.turn, c.customer))), c.expected);
    if (c.turn || c.customer) continue;  // the watched list and summary take neither
    EXPECT_EQ(idsOf(waitForEmission(sales().watchTransactions(c.filter))), c.expected);
    // The expected summary is derived from the ids the list should hold, so both reads are held to
    // one answer. For the user "ana" that is sale-d and sale-a: count 2, total 80 + 10 = 90, with
    // 80 under house and 10 under cash. A case without matches expects zeros and no methods.
    SalesSummary expected{.count = static_cast<std::int64_t>(c.expected.size())};
    for (const std::string& id : c.expected) {
      expected.totalSales += stored.at(id).second;
      expected.byMethod[stored.at(id).first] += stored.at(id).second;
    }
    EXPECT_EQ(waitForEmission(sales().watchTransactionsSummary(c.filter)), expected);
  }
}

TEST_F(SalesListTest, ASearchListsSalesOfTheSameMomentInTheOrderOfTheWholeList) {
  // Three matching sales and "other" share one second, so their times alone do not settle their
  // order.
  for (const char* id : {"mesa-1", "mesa-2", "mesa-3"}) sale({.id = id, .total = 1.0, .createdAt = at(9)});
  sale({.id = "mesa-later", .total = 1.0, .createdAt = at(10)});
  sale({.id = "other", .total = 1.0, .createdAt = at(9)});
  // The unfiltered list is the reference. The test does not say how ties are broken, only that a
  // search must break them the same way, so it removes "other" from this list and compares the
  // rest.
  const Ids whole = idsOf(runUntilComplete(sales().getTransactions({})));
  Ids matching;
  for (const std::string& id : whole) {
    if (id != "other") matching.push_back(id);
  }
  // The one position the times do decide: 10:00 is later than the 09:00 of all the others.
  EXPECT_EQ(matching.front(), "mesa-later");
  EXPECT_EQ(idsOf(runUntilComplete(sales().getTransactions({.searchQuery = "mesa"}))), matching);
}

TEST_F(SalesListTest, ALimitKeepsTheNewestMatchesInTheQueryAndLeavesTheSummaryWhole) {
  for (int i = 0; i < 5; ++i) {
    // Sale-0 is dated 09:00 and sale-4 13:00, so a higher number means a newer sale.
    sale({.id = "sale-" + std::to_string(i), .total = 1.0, .createdAt = at(9 + i), .evidence = "mesa"});
  }
  // The newest sale of all, but without the searched word. If the limit were applied before the
  // search, the two rows kept would be "other" and sale-4, and the list would hold sale-4 alone.
  sale({.id = "other", .total = 1.0, .createdAt = at(20)});
  EXPECT_EQ(idsOf(waitForEmission(sales().watchTransactions({.searchQuery = "mesa", .limit = 2}))),
            (Ids{"sale-4", "sale-3"}));
  // A limit of zero is a real limit that gives an empty list; it does not mean unlimited.
  EXPECT_EQ(idsOf(runUntilComplete(sales().getTransactions({.limit = 0}))), Ids{});
  // The summary takes the same filter but passes over its limit: all 5 matching sales are counted,
  // not the 2 listed.
  EXPECT_EQ(waitForEmission(sales().watchTransactionsSummary({.searchQuery = "mesa", .limit = 2})).count, 5);
}

TEST_F(SalesListTest, LineCountsHoldForListsLongerThanOneCountStatement) {
  // The recursive query counts from 1 and stops after 1201, which writes all the sales in one
  // statement. As 1700000000 is even, created_at is even exactly when i is, and the line counts
  // below depend on that.
  runUntilComplete(db->customStatement(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 1201) "
      "INSERT INTO sales (id, total, amount_paid, change, working_turn_id, created_at) "
      "SELECT 'bulk-' || i, 1.0, 1.0, 0.0, 't1', 1700000000 + i FROM n"));
  // Every sale gets one line here, and those with an even created_at get another below.
  // Neighbouring sales thus have different counts, 2 and 1 in turn, so a count attached to the
  // wrong sale is noticed.
  runUntilComplete(db->customStatement(
      "INSERT INTO sale_items (id, sale_id, quantity, price, total) SELECT id || '-first', id, 1, 1.0, 1.0 FROM sales"));
  runUntilComplete(db->customStatement(
      "INSERT INTO sale_items (id, sale_id, quantity, price, total) "
      "SELECT id || '-second', id, 1, 1.0, 1.0 FROM sales WHERE created_at % 2 = 0"));

  const auto items = runUntilComplete(sales().getTransactions());
  ASSERT_EQ(items.size(), 1201u);
  for (const auto& item : items) {
    // Stops at the first wrong count and names its sale; otherwise a single mistake could report
    // up to 1201 failures.
    ASSERT_EQ(item.itemCount, item.sale.createdAt.secondsSinceEpoch() % 2 == 0 ? 2 : 1) << item.sale.id;
  }
}

TEST_F(SalesListTest, TheWatchedListFollowsSalesAndUsersButNotALineAlone) {
  sale({.id = "s1", .total = 5.0, .createdAt = at(10), .userId = "ana"});
  // The listener keeps every emission, so the size of its values tells how often the list was
  // delivered, which is what the steps below check.
  Listener<std::vector<TransactionItem>> list(sales().watchTransactions());
  list.waitFor(1);
  EXPECT_EQ(list.values.back().at(0).itemCount, 0);

  line("s1", std::nullopt, 1, 5.0);
  // An emission that should not come can only be ruled out once pending work is done; without this
  // wait the size would still be 1 even if another list were on its way.
  settleDatabase(*db);
  EXPECT_EQ(list.values.size(), 1u);

  // The last argument names the table this raw SQL writes to, and the test relies on it for the
  // second emission.
  runUntilComplete(db->customUpdate("UPDATE users SET name = 'Ana María' WHERE id = 'ana'", {}, {"users"}));
  list.waitFor(2);
  EXPECT_EQ(list.values.back().at(0).user->name, "Ana María");
  // The line added earlier caused no emission of its own, but the read made for the user's new
  // name does pick it up.
  EXPECT_EQ(list.values.back().at(0).itemCount, 1);

  sale({.id = "s2", .total = 6.0, .createdAt = at(11)});
  list.waitFor(3);
  EXPECT_EQ(idsOf(list.values.back()), (Ids{"s2", "s1"}));
}

// ---- Z report --------------------------------------------------------------

TEST_F(SalesListTest, ZReportOfATurnWithoutSalesAndOfAnUnknownTurn) {
  // Turn t1 opened with 100 and sold nothing, so 100 is expected in the till. The difference is
  // declared less expected cash, 0 - 100.
  ZReport empty{.expectedCash = 100.0, .initialCash = 100.0};
  empty.difference = -100.0;  // nothing declared yet
  EXPECT_EQ(waitForEmission(sales().watchZReport("t1")), empty);
  // An unknown turn still emits, with a report of default values, so a listener is not left
  // waiting.
  EXPECT_EQ(waitForEmission(sales().watchZReport("missing")), ZReport{});
}

TEST_F(SalesListTest, ZReportFoldsTheTurnsSalesAndTheReturnsOfItsWindow) {
  // A closed turn from 08:00 to 20:00 on 7 May. Its sales are found by their turn id, but returns
  // by whether their time falls between these two ends.
  turn("t2", localTime(2024, 5, 7, 8), 50.0,
       {.endTime = std::optional<DateTime>(localTime(2024, 5, 7, 20)),
        .initialTax = 1.5,
        .declaredCash = std::optional<double>(200.0)});
  sale({.id = "cash-1", .total = 30.0, .createdAt = localTime(2024, 5, 7, 9), .turn = "t2", .taxAmount = 3.0});
  line("cash-1", std::nullopt, 2, 20.0);
  line("cash-1", std::nullopt, 1, 10.0);
  sale({.id = "cash-2", .total = 20.0, .createdAt = localTime(2024, 5, 7, 10), .turn = "t2", .taxAmount = 2.0});
  line("cash-2", std::nullopt, 4, 20.0);
  sale({.id = "card-1", .total = 40.0, .createdAt = localTime(2024, 5, 7, 11), .paymentMethod = "card",
        .turn = "t2", .taxAmount = 4.0});
  line("card-1", std::nullopt, 1, 40.0);
  // Another turn's sale: its money and lines stay out, its returns in the window count.
  sale({.id = "other", .total = 1000.0, .createdAt = localTime(2024, 5, 6, 9), .taxAmount = 100.0});
  // The ids of the three lines are kept because each return line must name the sale line it takes
  // back.
  const std::string a = line("other", std::nullopt, 3, 300.0);
  const std::string b = line("other", std::nullopt, 3, 300.0);
  const std::string c = line("other", std::nullopt, 3, 400.0);
  // One refund of 15 spread over three return lines. It must enter the total once: adding it up
  // per joined line would give 45.
  saleReturn("other", 15.0, localTime(2024, 5, 7, 12), {{a, 1}, {b, 2}, {c, 3}});
  saleReturn("other", 1.0, localTime(2024, 5, 7, 20), {{a, 1}});  // at the end: inside
  // One second before the turn starts, and the next return one second after it ends; neither
  // refund may count.
  saleReturn("other", 7.0, localTime(2024, 5, 7, 7, 59, 59), {{b, 1}});
  saleReturn("other", 9.0, localTime(2024, 5, 7, 20, 0, 1), {{c, 1}});

  Listener<ZReport> report(sales().watchZReport("t2"));
  report.waitFor(1);
  // Cash sales are 30 + 20 = 50 and units sold 2 + 1 + 4 + 1 = 8. Expected cash is the initial 50
  // plus 50 of cash sales less 16 refunded, 84, which leaves a difference of 200 - 84 = 116. Exact
  // comparison works because these sums are exact in a double.
  const ZReport expected{.byMethod = {{"card", 40.0}, {"cash", 50.0}},
                         .cashSales = 50.0,
                         .count = 3,
                         .declaredCash = 200.0,
                         .difference = 200.0 - 84.0,
                         .expectedCash = 50.0 + 50.0 - 16.0,
                         .initialCash = 50.0,
                         .initialTax = 1.5,
                         .itemsQuantity = 8,
                         .returnsQuantity = 7,  // 1 + 2 + 3 of the three-line return, 1 of the one at the end
                         .returnsTotal = 16.0,
                         .taxAmount = 9.0,  // the turn holds 0: the sales' tax
                         .total = 90.0};
  EXPECT_EQ(report.values.back(), expected);

  // Once the turn holds a tax amount other than 0, that figure replaces the 9 summed from its
  // sales. The open report must also follow a change to the turn's row.
  runUntilComplete(
      db->customUpdate("UPDATE working_turns SET tax_amount = 12.5 WHERE id = 't2'", {}, {"working_turns"}));
  report.waitFor(2);
  EXPECT_EQ(report.values.back().taxAmount, 12.5);

  // The id is the one the fixture builds for the first return of this test. Two more units raise
  // the quantity from 7 to 9, while the refund stays at 16 because it is held by the return and
  // not by its lines.
  runUntilComplete(db->saleReturnItems().insert(
      SaleReturnItemsCompanion::insert("other-return-1", a, 2)));
  report.waitFor(3);
  EXPECT_EQ(report.values.back().returnsQuantity, 9);
  EXPECT_EQ(report.values.back().returnsTotal, 16.0);
}

// Turn t1 has no end time, so its window has a start but no upper bound.
TEST_F(SalesListTest, ZReportOfAnOpenTurnCountsEveryReturnFromItsStart) {
  sale({.id = "s1", .total = 30.0, .createdAt = localTime(2024, 5, 6, 9)});
  // One second before the turn opens, so it is left out. The return at 08:00 exactly counts, and
  // so does the one months later: 5 + 6 = 11.
  saleReturn("s1", 4.0, localTime(2024, 5, 6, 7, 59, 59));
  saleReturn("s1", 5.0, localTime(2024, 5, 6, 8));
  saleReturn("s1", 6.0, localTime(2024, 9, 1, 12));
  const ZReport report = waitForEmission(sales().watchZReport("t1"));
  EXPECT_EQ(report.returnsTotal, 11.0);
  EXPECT_EQ(report.expectedCash, 100.0 + 30.0 - 11.0);
}

TEST_F(SalesListTest, ZReportCashMethodIsTheFirstBuiltInWithoutEvidenceElseEfectivo) {
  // The totals 30, 5 and 40 differ, so the cash sales figure alone tells which method was taken as
  // cash.
  sale({.id = "cash", .total = 30.0, .createdAt = localTime(2024, 5, 6, 9)});
  sale({.id = "house", .total = 5.0, .createdAt = localTime(2024, 5, 6, 10), .paymentMethod = "house"});
  sale({.id = "card", .total = 40.0, .createdAt = localTime(2024, 5, 6, 11), .paymentMethod = "card"});
  // A refund on a card sale. It is taken from the expected cash in every case below, even where no
  // cash method is found: 100 + 0 - 10 = 90.
  saleReturn("card", 10.0, localTime(2024, 5, 6, 12));

  struct Case {
    const char* name;
    const char* change;  // applied on top of the previous cases
    double cashSales;
  };
  // The changes build on each other. Moving house to the front makes it the cash method; clearing
  // the built-in flag everywhere makes its sort order irrelevant and leaves the label to decide;
  // renaming that label leaves nothing to choose. Card is not chosen in any case, since it needs
  // evidence.
  const Case cases[] = {
      {"the lowest sort order among built-in methods without evidence", "", 30.0},
      {"another such method moved first", "UPDATE payment_methods SET sort_order = -1 WHERE id = 'house'", 5.0},
      {"none built in: the one labelled Efectivo", "UPDATE payment_methods SET is_built_in = 0", 30.0},
      {"no cash method at all", "UPDATE payment_methods SET label = 'Cash' WHERE id = 'cash'", 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (*c.change) runUntilComplete(db->customStatement(c.change));
    // A new watch is opened in each pass and reads afresh, so the raw statement above, which names
    // no table, does not have to wake an earlier one.
    const ZReport report = waitForEmission(sales().watchZReport("t1"));
    EXPECT_EQ(report.cashSales, c.cashSales);
    EXPECT_EQ(report.expectedCash, 100.0 + c.cashSales - 10.0);
  }
}

}  // namespace
}  // namespace tarvex
