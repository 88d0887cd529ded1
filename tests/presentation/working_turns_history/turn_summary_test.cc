// SPDX-License-Identifier: MIT
// The summary and movements tabs' figures and texts over a real database file.
#include "presentation/working_turns_history/turn_summary.h"

#include <gtest/gtest.h>

#include "data/daos/sales_dao.h"
#include "data/enums/return_reason.h"
#include "data/session/database_session.h"
#include "presentation/working_turns_history/turn_details_format.h"
#include "support/database_rows.h"
#include "../comandas/comandas_fixture.h"

namespace tarvex {
namespace {

using testing::execOn;

// Rows go into a real database as plain SQL, the reader functions load them inside a database
// session, and the turn* functions turn the loaded models into figures and row texts. A test
// therefore checks the query and the wording together. The fixture's shift "turn" is the one being
// read, and other shifts are added only to show that their rows stay out. The helpers insert sales
// before their lines, since a line names its sale by id.
class TurnSummaryTest : public ::testing::Test {
 protected:
  // The UPDATE has no WHERE, so it resets every shift present at that moment; shifts a test
  // inserts later keep their own start and cash. The 50 of initial cash is the base of the
  // expected cash figure.
  TurnSummaryTest() {
    execOn(db(), "UPDATE working_turns SET start_time = 1000, initial_cash = 50");
    execOn(db(), "INSERT INTO payment_methods (id, label, requires_evidence, is_built_in, active, sort_order, "
                 "created_at) VALUES ('t-cash', 'Cash', 0, 1, 1, -1, 0), ('t-card', 'Card', 1, 1, 1, 2, 0)");
    execOn(db(), "INSERT INTO ingredients (id, name, unitary_price_buy, stock, stock_min, unit, created_at) "
                 "VALUES ('flour', 'Flour', 1, 20, 0, 'kg', 0)");
  }
  AppDatabase& db() { return *f.database; }
  // The creation time is 1100 whatever the shift, so a sale belongs to a shift through
  // working_turn_id alone. With no money paid or returned, the figures can rest only on the total.
  void sale(const std::string& id, const std::string& method, double total, const std::string& turn = "turn") {
    execOn(db(), "INSERT INTO sales (id, total, payment_method, amount_paid, change, working_turn_id, created_at) "
                 "VALUES ('" + id + "', " + std::to_string(total) + ", " +
                     "'" + method + "', 0, 0, '" + turn + "', 1100)");
  }
  // Price and total stay 1 whatever the quantity, so a figure wrongly added up from lines instead
  // of from the sale's total would show in the tests.
  void line(const std::string& id, const std::string& saleId, const std::string& product, int quantity) {
    execOn(db(), "INSERT INTO sale_items (id, sale_id, product_id, quantity, price, total, returned_quantity) "
                 "VALUES ('" + id + "', '" + saleId + "', '" + product + "', " + std::to_string(quantity) +
                     ", 1, 1, 0)");
  }
  // Runs a reader for the shift "turn" and waits for its result. An exception thrown by the reader
  // comes out of this call, which the unknown-kind check on movements depends on.
  template <class F>
  auto read(F reader) {
    return testing::runUntilComplete(db().run({}, [reader](DatabaseSession& s) { return reader(s, "turn"); }));
  }

  testing::ComandasFixture f;
};

TEST_F(TurnSummaryTest, FiguresPerMethodWithCashApartAndOthersSummed) {
  sale("s1", "t-cash", 10);
  line("l1", "s1", "burger", 2);
  line("l2", "s1", "fries", 1);
  sale("s2", "t-cash", 5);
  line("l3", "s2", "fries", 4);
  sale("s3", "t-card", 20);  // a sale without lines
  sale("s4", "gone", 7.5);   // its method was deleted since
  line("l4", "s4", "cola", 1);
  execOn(db(), "INSERT INTO working_turns (id, opened_by_user_id, start_time, end_time, initial_cash) "
               "VALUES ('earlier', 'leo', 10, 20, 0)");
  // This sale's time of 1100 lies after the start of "turn", so picking sales by time would let
  // its 99 into the totals below.
  sale("other", "t-cash", 99, "earlier");

  // The cash items are 2 + 1 from s1 and 4 from s2, which makes 7. Those are three lines but two
  // sales, so counting joined rows would give 3 tickets. The card sale has no lines and must still
  // count as a ticket with 0 items.
  const auto counts = read(readTurnSalesByMethodOn);
  EXPECT_EQ(counts, (TurnCountsByMethod{{"gone", {.items = 1, .tickets = 1}},
                                        {"t-card", {.items = 0, .tickets = 1}},
                                        {"t-cash", {.items = 7, .tickets = 2}}}))
      << "tickets count distinct sales, items their line units";

  const ZReport report = read(SalesDao::zReportOn);
  // The deleted method "gone" is left out of this list on purpose: the other methods come from the
  // report's sales, so its 7.5 must still be shown.
  const std::vector<PaymentMethodModel> active{{.id = "t-cash", .label = "Cash", .isBuiltIn = true, .sortOrder = 1},
                                               {.id = "t-card", .label = "Card", .requiresEvidence = true,
                                                .isBuiltIn = true, .sortOrder = 2}};
  const auto cash = turnCashMethodId(active);
  EXPECT_EQ(cash, "t-cash");
  const TurnOtherMethods others = turnOtherMethods(report, cash);
  EXPECT_EQ(others.entries, (std::vector<std::pair<std::string, double>>{{"gone", 7.5}, {"t-card", 20}}));
  EXPECT_DOUBLE_EQ(others.total, 27.5);
  EXPECT_DOUBLE_EQ(report.total, 42.5);
  EXPECT_EQ(report.count, 4);
  // 10 + 5 + 20 + 7.5 is 42.5, and over 4 sales that averages 10.625. The empty report further
  // down covers the division by a count of zero.
  EXPECT_DOUBLE_EQ(turnAverageTicket(report), 10.625);
  EXPECT_DOUBLE_EQ(report.expectedCash, 65) << "starting 50 and cash sales 15";
  EXPECT_EQ(turnOtherMethods(report, std::nullopt).entries.size(), 3u) << "without cash every method is other";
  EXPECT_DOUBLE_EQ(turnAverageTicket(ZReport{}), 0) << "a shift without sales";
}

TEST_F(TurnSummaryTest, CashMethodAndDifferenceTones) {
  // Among built-in methods that need no evidence the lowest sort order wins, so "a" with 2 beats
  // "b" with 5. A card needs evidence and is passed over, which leaves the method labelled
  // "Efectivo". That label is matched with its capital, so "efectivo" finds nothing.
  const std::vector<std::pair<std::vector<PaymentMethodModel>, std::optional<std::string>>> methods{
      {{{.id = "b", .isBuiltIn = true, .sortOrder = 5}, {.id = "a", .isBuiltIn = true, .sortOrder = 2}}, "a"},
      {{{.id = "card", .requiresEvidence = true, .isBuiltIn = true}, {.id = "e", .label = "Efectivo"}}, "e"},
      {{{.id = "x", .label = "efectivo"}}, std::nullopt},
      {{}, std::nullopt},
  };
  for (const auto& [active, expected] : methods) EXPECT_EQ(turnCashMethodId(active), expected);

  // A whole cent already counts as a difference, while 0.004 does not. In binary floating point
  // 0.02 - 0.03 comes out just short of -0.01, so a bare comparison with one cent would call it
  // balanced; it has to be a shortage.
  const std::pair<double, TurnDifferenceTone> tones[] = {
      {-0.004, TurnDifferenceTone::balanced}, {0.0, TurnDifferenceTone::balanced},
      {0.02 - 0.03, TurnDifferenceTone::shortage}, {-0.01, TurnDifferenceTone::shortage},
      {0.01, TurnDifferenceTone::surplus}, {100.0, TurnDifferenceTone::surplus}};
  for (const auto& [difference, tone] : tones) EXPECT_EQ(turnDifferenceTone(difference), tone) << difference;
}

TEST_F(TurnSummaryTest, SubtitleOfAnOpenAndAClosedShift) {
  const auto l10n = currentL10n();
  auto info = read(readTurnInfoOn);
  ASSERT_TRUE(info);
  const std::string open = turnDetailsSubtitle(*info, *l10n);
  EXPECT_TRUE(open.starts_with("ana · ")) << open;
  // While the shift has no end time, an ellipsis stands in its place after the arrow.
  EXPECT_NE(open.find(" → … · "), std::string::npos) << open;
  EXPECT_TRUE(open.ends_with(" · In progress")) << open;
  execOn(db(), "UPDATE working_turns SET end_time = 4600");
  info = read(readTurnInfoOn);
  const std::string closed = turnDetailsSubtitle(*info, *l10n);
  EXPECT_EQ(closed.find("…"), std::string::npos) << closed;
  EXPECT_TRUE(closed.ends_with(" · Closed")) << closed;
  // The read helper always asks for "turn", so an unknown id needs its own call. It gives an empty
  // result and not an exception.
  EXPECT_EQ(testing::runUntilComplete(db().run({}, [](DatabaseSession& s) { return readTurnInfoOn(s, "none"); })),
            std::nullopt);
}

TEST_F(TurnSummaryTest, MovementRowsInTheItemsUnit) {
  const auto l10n = currentL10n();
  // The rows are inserted out of time order, and the expected list runs newest first: 3000, 2000,
  // 1500. The last row has no shift, so it must not appear.
  execOn(db(), "INSERT INTO stock_movements (id, entity_type, entity_id, movement_type, quantity, reason, user_id, "
               "working_turn_id, created_at) VALUES "
               "('m1', 'ingredient', 'flour', 'out', 2.5, 'Merma: Expired', 'ana', 'turn', 2000), "
               "('m2', 'product', 'burger', 'in_', 3, NULL, 'ana', 'turn', 3000), "
               "('m3', 'product', 'gone', 'adjustment', 1, '', 'ana', 'turn', 1500), "
               "('m4', 'product', 'fries', 'out', 9, NULL, 'ana', NULL, 3500)");
  const auto movements = read(readTurnStockMovementsOn);
  ASSERT_EQ(movements.size(), 3u) << "only the shift's own";
  TurnSheets sheets;
  // Flour is in both sheets under different names and units, which shows which sheet the lookup
  // prefers. The products are in neither sheet.
  sheets.initial = {{.id = "flour", .name = "Old flour", .unit = "g"}};
  sheets.finalSnapshot = {{.id = "flour", .name = "Flour", .unit = "kg"}};
  const TurnItemLookup lookup = turnItemLookup(sheets);
  // A NULL reason leaves out both text and separator, unlike the empty one. The product "gone" has
  // no name to be found and is titled with a dash.
  const std::vector<std::pair<std::string, std::string>> expected{
      {"burger", "Qty: 3"}, {"Flour", "Qty: 2.50 kg · Merma: Expired"}, {"-", "Qty: 1 · "}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const TurnRowTexts texts = turnMovementRowTexts(movements[i], lookup, *l10n);
    EXPECT_EQ(texts.title, expected[i].first);
    EXPECT_EQ(texts.subtitle, expected[i].second) << "the closing sheet's unit wins; an empty reason keeps its separator";
    EXPECT_EQ(texts.trailing, formatTurnMoment(movements[i].createdAt));
  }
  EXPECT_EQ(movements[1].entityType, StockEntityType::ingredient);

  const TurnWasteEntry known{.entityId = "flour", .qty = 0.25, .reasonText = "Expired"};
  EXPECT_EQ(turnWasteRowTexts(known, lookup, *l10n).title, "Flour");
  EXPECT_EQ(turnWasteRowTexts(known, lookup, *l10n).subtitle, "Expired · Qty: 0.25 kg");
  // The description is set but empty here, and that leaves the trailing separator; the entry above
  // sets none and ends at its quantity.
  const TurnWasteEntry deleted{.desc = "", .entityId = "gone", .qty = 2, .reasonText = "Broken"};
  EXPECT_EQ(turnWasteRowTexts(deleted, lookup, *l10n).title, "Broken") << "its reason stands in for the name";
  EXPECT_EQ(turnWasteRowTexts(deleted, lookup, *l10n).subtitle, "Broken · Qty: 2 · ");

  // The row m3 belongs to the shift, so the reader has to convert its kind. One bad row makes the
  // whole read throw, and the row is not skipped.
  execOn(db(), "UPDATE stock_movements SET entity_type = 'box' WHERE id = 'm3'");
  EXPECT_THROW(read(readTurnStockMovementsOn), std::invalid_argument) << "an unknown kind fails the list";
}

TEST_F(TurnSummaryTest, ReturnsOfTheShiftsSalesWheneverMade) {
  execOn(db(), "INSERT INTO working_turns (id, opened_by_user_id, start_time, end_time, initial_cash) "
               "VALUES ('earlier', 'leo', 10, 20, 0)");
  sale("s1", "t-cash", 12);
  line("l1", "s1", "burger", 3);
  line("l2", "s1", "fries", 1);
  sale("old", "t-cash", 4, "earlier");
  line("l3", "old", "cola", 1);
  // The return r1 is made at 90000 seconds, long after the sale at 1100, yet it follows its sale's
  // shift. The return r3 falls within this shift's time but belongs to a sale of the earlier one.
  execOn(db(), "INSERT INTO sale_returns (id, sale_id, reason, notes, user_id, created_at, total) VALUES "
               "('r1', 's1', 'damaged', 'caja rota', 'ana', 90000, 7.5), "
               "('r2', 's1', '', NULL, 'ana', 2000, 0), "
               "('r3', 'old', 'error', NULL, 'ana', 1200, 4)");
  execOn(db(), "INSERT INTO sale_return_items (id, return_id, sale_item_id, quantity) VALUES "
               "('ri1', 'r1', 'l1', 2), ('ri2', 'r1', 'l2', 1), ('ri3', 'r3', 'l3', 1)");
  const auto returns = read(readTurnReturnsOn);
  ASSERT_EQ(returns.size(), 2u) << "the next day's return of this shift's sale, not this shift's return of an older sale";
  const TurnRowTexts damaged = turnReturnRowTexts(returns[0], "$");
  // The quantities are those returned, not those sold: 2 of the 3 burgers.
  EXPECT_EQ(damaged.title, "burger ×2 · fries ×1");
  EXPECT_EQ(damaged.subtitle, label(ReturnReason::damaged) + " · caja rota");
  EXPECT_EQ(damaged.trailing, "$7.50 · " + formatTurnMoment(DateTime::fromSeconds(90000)));
  const TurnRowTexts bare = turnReturnRowTexts(returns[1], "€");
  EXPECT_EQ(bare.title, "");
  // An empty reason stays blank, whereas a reason that is filled in but unknown is shown as other.
  EXPECT_EQ(bare.subtitle, "");
  EXPECT_TRUE(returns[1].items.empty());
  EXPECT_EQ(turnReturnRowTexts(TurnReturnEntry{.reason = "lost"}, "$").title, label(ReturnReason::other))
      << "an unknown stored reason counts as other";
}

}  // namespace
}  // namespace tarvex
