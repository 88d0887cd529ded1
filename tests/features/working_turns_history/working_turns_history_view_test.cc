// SPDX-License-Identifier: MIT
// The shift history in a real window over a real database file.
#include "features/working_turns_history/working_turns_history_view.h"

#include <gtest/gtest.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/notebook.h>

#include "core/platform/file_chooser.h"
#include "features/common/table/sortable_data_table.h"
#include "features/common/theme/component_css.h"
#include "features/support/frame_wait.h"
#include "features/support/widget_harness.h"
#include "presentation/comandas/comandas_fixture.h"
#include "printing/document_readers.h"
#include "support/database_rows.h"
#include "support/local_time.h"
#include "support/temporary_folder.h"

namespace tarvex {
namespace {

using widgettest::findAs;
using widgettest::findByName;
using widgettest::runUntil;

// Drives the shift history in a real window: rows are written by SQL, the view is built on the
// fixture's container, and the checks poll widgets by name until the loaded data has reached them.
// The first test follows one session through sorting, filtering, clearing and a shift's details.
// The second narrows the list, exports it to PDF and reads the text back. The filters live in a
// provider of the container, so a test can set them through the widgets or directly, even before
// the view exists.
TEST(WorkingTurnsHistoryScreen, ListsNewestFirstAndFiltersByStatus) {
  installAppTheme(ThemeBrightness::light);
  // Ana's turn "turn" is open since a fixed time, Leo's was the day before:
  // the screenshot shows the same dates on every run.
  const std::int64_t now = 1767268800;
  testing::ComandasFixture fixture({}, false);
  fixture.openTurn(DateTime::fromSeconds(now));
  fixture.signIn("ana", UserRole::admin);
  // The closed shift lasts 3540 seconds, which is 59 minutes, and declares 170.5: the initial 50
  // plus 120.5 in sales, so its cash balances.
  testing::execOn(*fixture.database,
                  "INSERT INTO working_turns (id, opened_by_user_id, closed_by_user_id, start_time, end_time, "
                  "initial_cash, accumulated_sales, declared_cash) VALUES ('yesterday', 'leo', 'leo', " +
                      std::to_string(now - 86400) + ", " + std::to_string(now - 86400 + 3540) + ", 50, 120.5, 170.5)");
  auto window = std::make_unique<widgettest::TestWindow>(1280, 800);
  // Locals are destroyed in reverse order: the view goes first, then its window, then the fixture
  // whose container it was built with.
  auto view = std::make_unique<WorkingTurnsHistoryView>(*fixture.container);
  window->show(*view);
  // Gives an empty list while the view has no table, so the waits can poll it from the start
  // without dereferencing null.
  const auto ids = [&] {
    std::vector<std::string> shown;
    if (view->table() != nullptr)
      for (const WorkingTurnWithUser& row : view->table()->model().items()) shown.push_back(row.workingTurn.id);
    return shown;
  };
  ASSERT_TRUE(runUntil([&] { return ids().size() == 2; }))
      << ids().size() << (findByName(*view, "turns-history-error") ? " error" : "")
      << (findByName(*view, "turns-history-empty") ? " empty" : "") << (findByName(*view, "turns-history-loading") ? " loading" : "");
  EXPECT_EQ(ids(), (std::vector<std::string>{"turn", "yesterday"})) << "newest start first";
  for (const auto& [badge, label] : {std::pair{"turn-status-open", "Open"}, std::pair{"turn-status-closed", "Closed"}}) {
    Gtk::Widget* shown = findByName(*view, badge);
    ASSERT_NE(shown, nullptr) << badge;
    EXPECT_EQ(widgettest::labelTextOf(*shown, "turn-status-label"), label);
    EXPECT_TRUE(shown->get_style_context()->has_class("tarvex-turn-status")) << badge;
  }
  widgettest::waitForLayout(window->window());
  widgettest::saveScreenshot(window->window(), "shift_history.png");

  // The status box is waited for after the toggle is clicked, since it has to be on screen before
  // a choice is made in it.
  widgettest::clickCentre(*findByName(*view, "turns-history-filter-toggle"));
  findAs<Gtk::ComboBoxText>(widgettest::waitUntilShown(*view, "turns-history-status"), "turns-history-status")
      ->set_active_id("closed");
  ASSERT_TRUE(runUntil([&] { return ids() == std::vector<std::string>{"yesterday"}; }));
  ASSERT_TRUE(runUntil([&] { return widgettest::labelTextOf(*view, "turns-history-filter-count") == "1"; }));
  // The status filter is still "closed", and the search narrows it further: the one closed shift
  // is Leo's, so nothing is left.
  fixture.container->read(workingTurnsFiltersProvider.notifier())->setSearchQuery("sol");
  ASSERT_TRUE(runUntil([&] { return findByName(*view, "turns-history-empty") != nullptr; }))
      << "sol opened no shift";
  // Two rows return only if both filters are dropped: "closed" alone would still hide the open
  // turn, and "sol" would hide both.
  widgettest::clickCentre(widgettest::waitUntilShown(*view, "turns-history-clear-filters"));
  ASSERT_TRUE(runUntil([&] { return ids().size() == 2; })) << "clearing brings back every shift";

  // Yesterday's shift predates the stored sheets: both are estimates.
  testing::execOn(*fixture.database, "UPDATE products SET stock = 4 WHERE id = 'fries'");
  widgettest::waitForLayout(window->window());
  // Rows count from zero, so with the newest first this is yesterday's shift.
  widgettest::clickCentre(widgettest::waitUntilShown(*view, "table-row-1"));
  widgettest::waitUntilShown(window->window(), "turn-summary-methods-empty");
  // Notebook pages count from zero as well: 3 is the fourth tab.
  findAs<Gtk::Notebook>(window->window(), "turn-details-tabs")->set_current_page(3);
  // The lookups that follow start at this sheet and not at the window, so a widget of the same
  // name elsewhere cannot answer for it.
  Gtk::Widget& opening = widgettest::waitUntilShown(window->window(), "turn-sheet-opening");
  widgettest::waitUntilShown(opening, "turn-sheet-approximate");
  ASSERT_TRUE(runUntil([&] { return findByName(opening, "turn-sheet-table") != nullptr; }));
  EXPECT_EQ(widgettest::labelTextOf(*findByName(opening, "turn-sheet-items"), "chip-label"), "3 products");
  // The total equals the 4 written for the fries before the details were opened.
  EXPECT_EQ(widgettest::labelTextOf(*findByName(opening, "turn-sheet-units"), "chip-label"), "4.0 units");
  widgettest::waitForLayout(window->window());
  widgettest::saveScreenshot(window->window(), "turn_details_opening_sheet.png");
}

// The save dialog answers with one place each time.
class HistorySaver : public FileChooser {
 public:
  std::filesystem::path place;
  std::vector<std::string> suggested;
  Task<std::optional<std::filesystem::path>> openFile(OpenFileRequest) override {
    return readyTask(std::optional<std::filesystem::path>());
  }
  // Completes at once with the place, which must therefore be set before the export starts, and
  // keeps the suggested name for the test to check.
  Task<std::optional<std::filesystem::path>> saveFile(SaveFileRequest request) override {
    suggested.push_back(request.suggestedName);
    return readyTask(std::optional<std::filesystem::path>(place));
  }
};

TEST(WorkingTurnsHistoryScreen, TheExportHoldsOnlyTheShiftsListed) {
  installAppTheme(ThemeBrightness::light);
  testing::TemporaryFolder folder;
  auto saver = std::make_shared<HistorySaver>();
  saver->place = folder.path() / "turnos.pdf";
  testing::ComandasFixture fixture({fileChooserProvider.overrideWithValue(std::shared_ptr<FileChooser>(saver))}, false);
  fixture.signIn("ana", UserRole::admin);
  // Of the three names only Anabel lacks an "o", so the search below drops her shift alone.
  for (const auto& [id, name] : {std::pair{"ana", "Anabel"}, std::pair{"leo", "Leonor"}, std::pair{"sol", "Soledad"}})
    testing::execOn(*fixture.database, std::string("UPDATE users SET name = '") + name + "' WHERE id = '" + id + "'");
  const auto shift = [&](const char* id, const char* user, DateTime start) {
    testing::execOn(*fixture.database,
                    std::string("INSERT INTO working_turns (id, opened_by_user_id, start_time, end_time, initial_cash, "
                                "accumulated_sales) VALUES ('") + id + "', '" + user + "', " +
                        std::to_string(start.secondsSinceEpoch()) + ", " + std::to_string(start.secondsSinceEpoch() + 600) +
                        ", 0, 42.5)");
  };
  // Each of the other two shifts fails one filter: "next" starts at the midnight that ends the
  // range, "early" belongs to Anabel. "late", in the last second of March 5, shows that the end
  // day counts in full although its bound is given as midnight.
  shift("late", "leo", testing::localTime(2024, 3, 5, 23, 59, 59));
  shift("next", "sol", testing::localTime(2024, 3, 6));
  shift("early", "ana", testing::localTime(2024, 3, 5, 8));
  auto filters = fixture.container->read(workingTurnsFiltersProvider.notifier());
  filters->setSearchQuery("o");
  filters->setDateRange(testing::localTime(2024, 3, 5), testing::localTime(2024, 3, 5));

  widgettest::TestWindow window(1280, 800);
  auto view = std::make_unique<WorkingTurnsHistoryView>(*fixture.container);
  window.show(*view);
  ASSERT_TRUE(runUntil([&] { return view->table() != nullptr && view->table()->model().items().size() == 1; }));
  EXPECT_EQ(view->table()->model().items()[0].workingTurn.id, "late");
  widgettest::clickCentre(*findByName(*view->table(), "table-export"));
  Gtk::Widget* pdf = nullptr;
  // The menu may open inside this window or as a toplevel of its own, so both are searched. The
  // pointer is kept for the click, and an entry that exists but is not yet shown keeps the wait
  // going.
  ASSERT_TRUE(runUntil([&] {
    pdf = findByName(window.window(), "table-export-pdf");
    if (pdf == nullptr)
      for (Gtk::Window* popup : Gtk::Window::list_toplevels())
        if ((pdf = findByName(*popup, "table-export-pdf")) != nullptr) break;
    return pdf != nullptr && widgettest::isShown(*pdf);
  }));
  widgettest::waitForLayout(window.window());
  widgettest::clickCentre(*pdf);
  // Existence is tested first because file_size throws for a missing file. A size above zero may
  // still be a partial write, hence the second wait, for the progress sign to go, before the file
  // is read.
  ASSERT_TRUE(runUntil([&] { return std::filesystem::exists(saver->place) && std::filesystem::file_size(saver->place) > 0; }));
  ASSERT_TRUE(runUntil([&] { return !findByName(*view->table(), "table-export-progress")->get_visible(); }));
  ASSERT_EQ(saver->suggested.size(), 1u);
  // rfind from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(saver->suggested[0].rfind("turnos", 0), 0u) << saver->suggested[0];
  const std::string text = testing::DocumentReader().pdfText(testing::readFileBytes(saver->place));
  for (const char* header : {"User", "Start", "End", "Duration", "Status", "Sales"})
    EXPECT_NE(text.find(header), std::string::npos) << header << "\n" << text;
  EXPECT_NE(text.find("Leonor"), std::string::npos) << text;
  EXPECT_NE(text.find("42.5"), std::string::npos) << text;
  EXPECT_EQ(text.find("Soledad"), std::string::npos) << "started the next day\n" << text;
  EXPECT_EQ(text.find("Anabel"), std::string::npos) << "not found by the search\n" << text;
}

}  // namespace
}  // namespace tarvex
