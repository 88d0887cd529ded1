// SPDX-License-Identifier: MIT
// The turn details dialog in a real window over a real database file: a
// busy shift's figures on the summary, sales, movements and closing tabs.
#include "features/working_turns_history/turn_details_dialog.h"

#include <gtest/gtest.h>
#include <gtkmm/label.h>
#include <gtkmm/notebook.h>

#include <memory>
#include <stdexcept>

#include "data/session/database_session.h"
#include "features/common/theme/component_css.h"
#include "features/support/frame_wait.h"
#include "features/support/widget_harness.h"
#include "features/working_turns_history/turn_inventory_tab.h"
#include "presentation/working_turn/close_turn_report.h"
#include "presentation/comandas/comandas_fixture.h"
#include "support/database_rows.h"

namespace tarvex {
namespace {

using testing::execOn;
using widgettest::findByName;
using widgettest::labelTextOf;
using widgettest::runUntil;

// The amount shown in `row` without the base currency's symbol before it.
std::string moneyOf(Gtk::Widget& root, const std::string& row) {
  // A missing row comes back as "<no name>" instead of an empty string, so a failed comparison
  // prints which widget was absent.
  Gtk::Widget* found = findByName(root, row);
  if (found == nullptr) return "<no " + row + ">";
  const std::string text = labelTextOf(*found, "currency-text-label");
  // Cuts at the first digit or minus sign, so "€32.50" gives "32.50". A minus survives only when
  // it stands after the symbol and right before the digits, which the "-10.00" expected for the
  // returns row relies on. Text without a digit or minus is returned whole.
  const std::size_t digits = text.find_first_of("-0123456789");
  return digits == std::string::npos ? text : text.substr(digits);
}

// A shift opened with 50 in the drawer, two hours before a fixed time (the
// screenshots show the same times on every run): three sales (two cash, one card),
// a return, a waste record with its movement, a purchase entry; declared 90.
void seedBusyShift(AppDatabase& db) {
  // There is no WHERE, so every turn already in the database gets these values. declared_cash is
  // set but end_time is not touched: the dialog can show a difference against the count while the
  // shift still reads as in progress.
  execOn(db, "UPDATE working_turns SET initial_cash = 50, declared_cash = 90, start_time = 1767268800 - 7200");
  execOn(db, "INSERT INTO currencies (id, code, name, exchange_rate, symbol, is_base) "
             "VALUES ('eur', 'EUR', 'Euro', 1.0, '€', 1)");
  // Cash gets the lower sort_order (-1 against 2), yet the summary is expected to list the card as
  // row 0 and cash as row 1.
  execOn(db, "INSERT INTO payment_methods (id, label, icon_code, requires_evidence, is_built_in, active, sort_order, "
             "created_at) VALUES ('d-cash', 'Cash', 0, 0, 1, 1, -1, 0), ('d-card', 'Card', 0, 1, 1, 1, 2, 0)");
  // The stocks set here agree with the opening snapshot below once the shift is replayed: flour
  // 22.5 - 2.5 wasted = 20, burgers 13 - 3 sold = 10 (the damaged one does not go back), fries 6 +
  // 6 bought - 4 sold = 8.
  execOn(db, "INSERT INTO ingredients (id, name, unitary_price_buy, stock, stock_min, unit, created_at) "
             "VALUES ('flour', 'Flour', 1, 20, 0, 'kg', 0)");
  execOn(db, "UPDATE products SET name = 'Burger', code = 'B-1', stock = 10 WHERE id = 'burger'");
  execOn(db, "UPDATE products SET name = 'Fries', code = 'F-1', stock = 8 WHERE id = 'fries'");
  // The totals add up to 25 + 15 + 12.5 = 52.50, of which 40 is cash, and each one equals the sum
  // of its lines in sale_items. Change a total and its lines together.
  execOn(db, "INSERT INTO sales (id, total, payment_method, amount_paid, change, working_turn_id, created_at) VALUES "
             "('s1', 25, 'd-cash', 25, 0, 'turn', 1767268800 - 3600), "
             "('s2', 15, 'd-cash', 15, 0, 'turn', 1767268800 - 3000), "
             "('s3', 12.5, 'd-card', 12.5, 0, 'turn', 1767268800 - 2000)");
  // Seven units in all, six of them on the two cash sales. Burgers bring in 20 + 12.5 = 32.50 and
  // fries 5 + 15 = 20, which fixes their order on the sales tab. The returned burger stays in
  // quantity and is recorded apart in returned_quantity.
  execOn(db, "INSERT INTO sale_items (id, sale_id, product_id, quantity, price, total, returned_quantity) VALUES "
             "('l1', 's1', 'burger', 2, 10, 20, 1), ('l2', 's1', 'fries', 1, 5, 5, 0), "
             "('l3', 's2', 'fries', 3, 5, 15, 0), ('l4', 's3', 'burger', 1, 12.5, 12.5, 0)");
  execOn(db, "INSERT INTO sale_returns (id, sale_id, reason, notes, user_id, created_at, total) VALUES "
             "('r1', 's1', 'damaged', 'frío', 'ana', 1767268800 - 1000, 10)");
  // Ties the return to line l1, one burger at 10. This matches both the total of r1 and the
  // returned_quantity of 1 on that line.
  execOn(db, "INSERT INTO sale_return_items (id, return_id, sale_item_id, quantity) VALUES ('ri1', 'r1', 'l1', 1)");
  execOn(db, "INSERT INTO mermas (id, entity_type, entity_id, reason, quantity, description, user_id, "
             "working_turn_id, created_at) VALUES ('m1', 'ingredient', 'flour', 'expired', 2.5, NULL, 'ana', 'turn', "
             "1767268800 - 900)");
  // The flour movement is 100 seconds older than the fries one. The movements tab is expected to
  // show the newer first, so fries are row 0 and flour is row 1.
  execOn(db, "INSERT INTO stock_movements (id, entity_type, entity_id, movement_type, quantity, reason, user_id, "
             "working_turn_id, created_at) VALUES "
             "('mv1', 'ingredient', 'flour', 'out', 2.5, 'Merma: Expired', 'ana', 'turn', 1767268800 - 900), "
             "('mv2', 'product', 'fries', 'in_', 6, 'Compra', 'ana', 'turn', 1767268800 - 800)");
  // Only the opening snapshot is stored. The closing tab must still build its table for this open
  // shift without a final_ row.
  execOn(db, "INSERT INTO working_turn_inventory_snapshots (id, working_turn_id, snapshot_type, snapshot_data, "
             "created_at) VALUES ('snap', 'turn', 'initial', '{\"items\":[{\"id\":\"burger\",\"name\":\"Burger\","
             "\"stock\":13,\"unit\":\"piece\"},{\"id\":\"fries\",\"name\":\"Fries\",\"stock\":6,\"unit\":\"piece\"},"
             "{\"id\":\"flour\",\"name\":\"Flour\",\"stock\":22.5,\"unit\":\"kg\"}]}', 0)");
}

TEST(TurnDetailsDialogTest, BusyShiftFiguresOnEachTab) {
  installAppTheme(ThemeBrightness::light);
  testing::ComandasFixture fixture;
  fixture.signIn("ana", UserRole::admin);
  // Seeded before the dialog opens, so the first figures it loads are already those of the busy
  // shift.
  seedBusyShift(*fixture.database);
  widgettest::TestWindow window(1280, 860);
  Gtk::Box page;
  window.show(page);
  TurnDetailsDialog::show(page, *fixture.container, "turn");
  Gtk::Window& top = window.window();
  // Row 1 is the second payment method, so its presence means that both methods are listed. The
  // lookups of the method rows below are dereferenced without a null check and depend on this
  // wait.
  widgettest::waitUntilShown(top, "turn-summary-method-1");
  ASSERT_TRUE(runUntil([&] { return moneyOf(top, "turn-summary-expected") == "80.00"; }))
      << moneyOf(top, "turn-summary-expected");
  // The counts are waited for separately from the amounts. Sales s1 and s2 hold 2 + 1 + 3 = 6
  // units, so the returned burger is still counted.
  ASSERT_TRUE(runUntil([&] {
    return labelTextOf(*findByName(top, "turn-summary-method-1"), "turn-summary-method-counts") ==
           "2 tickets · 6 items";
  })) << "the cash method's counts";

  // row → amount, over the Z report: 52.50 sold (40 in cash), 10 returned,
  // so 50 + 40 - 10 = 80 expected against 90 declared.
  const std::pair<const char*, const char*> amounts[] = {
      {"turn-hero-net", "42.50"},        {"turn-hero-sales", "52.50"},    {"turn-hero-returns", "10.00"},
      {"turn-summary-average", "17.50"}, {"turn-summary-starting-cash", "50.00"},
      {"turn-summary-cash-sales", "40.00"}, {"turn-summary-returns", "-10.00"},
      {"turn-summary-declared", "90.00"}, {"turn-summary-difference", "10.00"},
      {"turn-summary-others-total", "12.50"}};
  // Read once, without waiting, since the expected cash has already arrived. The net is 52.50 - 10
  // = 42.50, the average 52.50 / 3 = 17.50 and the difference 90 - 80 = 10.
  for (const auto& [row, text] : amounts) EXPECT_EQ(moneyOf(top, row), text) << row;
  EXPECT_EQ(labelTextOf(*findByName(top, "turn-summary-tickets"), "turn-summary-value"), "3");
  EXPECT_EQ(labelTextOf(*findByName(top, "turn-summary-items"), "turn-summary-value"), "7");
  EXPECT_EQ(labelTextOf(*findByName(top, "turn-hero-returned-units"), "turn-summary-value"), "1");
  EXPECT_EQ(labelTextOf(*findByName(top, "turn-summary-method-0"), "turn-summary-method-name"), "Card");
  EXPECT_EQ(findByName(top, "turn-summary-other-1"), nullptr) << "only the card is another method";
  // An open shift has no end time, so an ellipsis stands after the arrow. Only the end of the line
  // is compared, which leaves the user and the start time before it unchecked.
  EXPECT_TRUE(runUntil([&] { return labelTextOf(top, "dialog-subtitle").ends_with(" → … · In progress · In progress"); }))
      << labelTextOf(top, "dialog-subtitle");
  widgettest::waitForLayout(top, 4);
  widgettest::saveScreenshot(top, "turn_details_summary.png");

  auto* tabs = widgettest::findAs<Gtk::Notebook>(top, "turn-details-tabs");
  tabs->set_current_page(1);
  // Row 0 is the burger: 20 + 12.5 = 32.50 against 20 for the fries. The refund of 10 is not taken
  // off this figure.
  Gtk::Widget& topSeller = widgettest::waitUntilShown(top, "turn-sales-row-0");
  // In the base currency (a product's row had "$" written in), with the
  // product's picture or its placeholder before the name.
  EXPECT_TRUE(runUntil([&] { return labelTextOf(topSeller, "currency-text-label") == "€32.50"; }))
      << labelTextOf(topSeller, "currency-text-label");
  // The placeholder is looked up again on each pass, so one that is added to the row later is
  // still found.
  EXPECT_TRUE(runUntil([&] {
    Gtk::Widget* placeholder = findByName(topSeller, "entity-image-placeholder");
    return placeholder != nullptr && placeholder->get_visible();
  }));
  widgettest::waitUntilShown(top, "turn-sales-row-1");
  widgettest::waitForLayout(top);
  widgettest::saveScreenshot(top, "turn_details_sales.png");

  tabs->set_current_page(2);
  // Waiting for row 1 means both movements are listed, so row 0 can be read without a wait of its
  // own.
  Gtk::Widget& stock = widgettest::waitUntilShown(top, "turn-movements-stock-row-1");
  // The ingredient's quantity shows two decimals and its own unit, while the whole number of fries
  // shows as "6 u".
  EXPECT_EQ(labelTextOf(stock, "turn-movement-subtitle"), "Qty: 2.50 kg · Merma: Expired");
  EXPECT_EQ(labelTextOf(*findByName(top, "turn-movements-stock-row-0"), "turn-movement-subtitle"),
            "Qty: 6 u · Compra");
  Gtk::Widget& waste = widgettest::waitUntilShown(top, "turn-movements-waste-row-0");
  EXPECT_EQ(labelTextOf(waste, "turn-movement-title"), "Flour");
  // The title is reached through the returned line: sale_return_items points to l1, and l1 to the
  // burger.
  Gtk::Widget& returned = widgettest::waitUntilShown(top, "turn-movements-returns-row-0");
  EXPECT_EQ(labelTextOf(returned, "turn-movement-title"), "Burger ×1");
  // Matches only the amount and the separator after it, leaving the symbol before them and the
  // text that follows open.
  EXPECT_NE(labelTextOf(returned, "turn-movement-trailing").find("10.00 · "), std::string::npos);
  widgettest::waitForLayout(top);
  widgettest::saveScreenshot(top, "turn_details_movements.png");

  tabs->set_current_page(4);
  Gtk::Widget& closing = widgettest::waitUntilShown(top, "turn-sheet-closing");
  ASSERT_TRUE(runUntil([&] { return findByName(closing, "turn-sheet-table") != nullptr; }));
  // The sheet was given its width behind another tab: its columns are
  // still as wide as their headers once it shows.
  for (const int column : {1, 3}) {
    SCOPED_TRACE(column);
    // The header is looked up on each pass because the table may still be filling. A failed lookup
    // gives null through the cast and counts as not ready, and an ellipsized layout means the
    // column is narrower than its title.
    EXPECT_TRUE(runUntil([&] {
      auto* header = dynamic_cast<Gtk::Label*>(findByName(closing, "table-header-label-" + std::to_string(column)));
      return header != nullptr && widgettest::isShown(*header) && !header->get_layout()->is_ellipsized();
    }));
  }
  widgettest::waitForLayout(top);
  widgettest::saveScreenshot(top, "turn_details_closing_sheet.png");

  // An open shift follows new sales live.
  testing::runUntilComplete(fixture.database->run({"sales"}, [](DatabaseSession& session) {
    session.execute("INSERT INTO sales (id, total, payment_method, amount_paid, change, working_turn_id, created_at) "
                    "VALUES ('s4', 7.5, 'd-cash', 7.5, 0, 'turn', 1767268800)");
  }));
  // 52.50 + 7.50 = 60.00, reached in the same dialog without reopening it.
  EXPECT_TRUE(runUntil([&] { return moneyOf(top, "turn-hero-sales") == "60.00"; })) << moneyOf(top, "turn-hero-sales");
}

// The frame is medium, without buttons or the shift's line, while the Z
// report loads; medium with the Close button when it fails; large with the
// shift's line as its subtitle once loaded.
TEST(TurnDetailsDialogTest, TheFrameFollowsTheReportsStateAndCarriesTheShiftsLine) {
  installAppTheme(ThemeBrightness::light);
  // Takes the place of the real report, so the test decides when each state begins: nothing is
  // sent at first, then an error, then a report. The provider's lambda holds its own shared
  // pointer, which keeps the controller alive as long as the override.
  const auto report = std::make_shared<StreamController<ZReport>>(StreamController<ZReport>::broadcast());
  testing::ComandasFixture fixture({closeTurnReportProvider.overrideWith(
      [report](Ref&, const std::string&) { return report->stream(); })});
  fixture.signIn("ana", UserRole::admin);
  widgettest::TestWindow window(1280, 860);
  Gtk::Box page;
  window.show(page);
  TurnDetailsDialog::show(page, *fixture.container, "turn");
  Gtk::Window& top = window.window();
  // Lets the layout settle first, because the allocated width still belongs to the previous state
  // until the card is laid out again. The card must exist, as the lookup is not checked for null.
  const auto cardWidth = [&] {
    widgettest::waitForLayout(top, 2);
    return findByName(top, "dialog-card")->get_allocated_width();
  };
  // A widget that was never built and one that is hidden both count as not shown.
  const auto shown = [&](const char* name) {
    Gtk::Widget* widget = findByName(top, name);
    return widget != nullptr && widgettest::isShown(*widget);
  };

  widgettest::waitUntilShown(top, "turn-details-loading");
  const int loading = cardWidth();
  EXPECT_FALSE(shown("turn-details-close"));
  EXPECT_FALSE(shown("dialog-subtitle"));
  EXPECT_LE(loading, 500);

  // Sent only after the loading frame has been measured, since this event ends that state.
  report->addError(std::make_exception_ptr(std::runtime_error("the database is gone")));
  widgettest::waitUntilShown(top, "turn-details-error");
  const int failed = cardWidth();
  EXPECT_TRUE(shown("turn-details-close"));
  EXPECT_FALSE(shown("dialog-subtitle"));
  EXPECT_LE(failed, 500);

  // The report follows an error on the same stream, so the dialog has to recover without being
  // reopened. An empty report is enough, as only the frame and its subtitle are checked.
  report->add(ZReport{});
  widgettest::waitUntilShown(top, "turn-details-tabs");
  ASSERT_TRUE(runUntil([&] { return shown("dialog-subtitle"); }));
  // Compared with the wider of the two earlier frames, not with a fixed size.
  EXPECT_GT(cardWidth(), std::max(loading, failed));
  EXPECT_TRUE(shown("turn-details-close"));
  const std::string line = labelTextOf(top, "dialog-subtitle");
  EXPECT_TRUE(line.starts_with("ana · ")) << line;
  EXPECT_TRUE(line.ends_with(" · In progress")) << line;
  EXPECT_EQ(findByName(top, "turn-details-subtitle"), nullptr) << "the line is the frame's, not the body's";
}

// Runs on the fixture's turn as it comes, without seedBusyShift, so there are no sales, movements,
// waste or returns to list.
TEST(TurnDetailsDialogTest, QuietShiftShowsEveryEmptyNotice) {
  installAppTheme(ThemeBrightness::light);
  testing::ComandasFixture fixture;
  fixture.signIn("ana", UserRole::admin);
  widgettest::TestWindow window(1024, 768);
  Gtk::Box page;
  window.show(page);
  TurnDetailsDialog::show(page, *fixture.container, "turn");
  Gtk::Window& top = window.window();
  widgettest::waitUntilShown(top, "turn-summary-methods-empty");
  EXPECT_EQ(findByName(top, "turn-summary-others"), nullptr);
  // With no tickets the average must read 0.00, not the result of dividing by zero.
  EXPECT_EQ(moneyOf(top, "turn-summary-average"), "0.00");
  widgettest::findAs<Gtk::Notebook>(top, "turn-details-tabs")->set_current_page(2);
  for (const char* empty : {"turn-movements-stock-empty", "turn-movements-waste-empty", "turn-movements-returns-empty"})
    widgettest::waitUntilShown(top, empty);
}

TEST(TurnDetailsDialogTest, AnUnreadableSnapshotShowsTheLoadingErrorOnBothSheets) {
  installAppTheme(ThemeBrightness::light);
  testing::ComandasFixture fixture({}, false);
  fixture.signIn("ana", UserRole::admin);
  // turn id → its stored snapshots (type, text)
  const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> cases{
      {"stock-text", {{"initial", R"({"items":[{"id":"burger","stock":"many"}]})"}, {"final_", R"({"items":[]})"}}},
      {"id-number", {{"initial", R"({"items":[]})"}, {"final_", R"({"items":[{"id":7,"stock":1}]})"}}},
      {"two-openings", {{"initial", R"({"items":[]})"}, {"initial", R"({"items":[]})"}}}};
  // Each case is a turn that has already ended, with exactly the snapshots listed for it. The
  // broken ones have a stock that is text, an id that is a number, and two opening sheets with no
  // closing one.
  for (const auto& [turn, snapshots] : cases) {
    execOn(*fixture.database, "INSERT INTO working_turns (id, opened_by_user_id, start_time, end_time, initial_cash) "
                              "VALUES ('" + turn + "', 'ana', 100, 200, 0)");
    // The random id keeps the rows distinct, which "two-openings" needs because its two snapshots
    // are otherwise identical.
    for (const auto& [type, data] : snapshots)
      execOn(*fixture.database, "INSERT INTO working_turn_inventory_snapshots (id, working_turn_id, snapshot_type, "
                                "snapshot_data, created_at) VALUES (lower(hex(randomblob(8))), '" + turn + "', '" +
                                    type + "', '" + data + "', 0)");
  }
  for (const auto& [turn, snapshots] : cases) {
    // One bad snapshot must fail both sheets: in "stock-text" only the opening is unreadable, yet
    // the closing tab has to show the error too.
    for (const InventorySnapshotType type : {InventorySnapshotType::initial, InventorySnapshotType::final_}) {
      SCOPED_TRACE(turn + (type == InventorySnapshotType::initial ? " opening" : " closing"));
      widgettest::TestWindow window(900, 600);
      // Declared after the window, so it is destroyed first at the end of each pass, and the next
      // pass starts with a new pair.
      TurnInventoryTab tab(*fixture.container, turn, type);
      window.show(tab);
      Gtk::Widget& error = widgettest::waitUntilShown(tab, "turn-sheet-error");
      EXPECT_EQ(labelTextOf(error, "error-state-title"), std::string(currentL10n()->sErrorCargandoInventario()));
      // The check above ties the title to the translation key, and this one pins the English
      // wording.
      EXPECT_EQ(labelTextOf(error, "error-state-title"), "Error loading inventory");
      EXPECT_EQ(findByName(tab, "turn-sheet-table"), nullptr);
      EXPECT_EQ(findByName(tab, "turn-sheet-search"), nullptr);
    }
  }
  // Reads the provider directly to check the kind of error, which the tabs show only as a general
  // title. There is no wait, so the state must already be an error when it is read.
  AsyncValue<TurnSheets> read = fixture.container->read(turnInventorySnapshotProvider(std::string("stock-text")));
  ASSERT_TRUE(read.hasError());
  EXPECT_THROW(std::rethrow_exception(read.error()), TurnSnapshotError);
}

}  // namespace
}  // namespace tarvex
