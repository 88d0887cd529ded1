// SPDX-License-Identifier: MIT
// The kitchen-order history in a real window over a real database file.
#include "features/comandas_history/comandas_history_view.h"

#include <gtest/gtest.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/revealer.h>

#include "features/common/table/sortable_data_table.h"
#include "features/common/theme/component_css.h"
#include "features/support/frame_wait.h"
#include "features/support/display_pointer.h"
#include "features/support/widget_harness.h"
#include "presentation/comandas/comandas_fixture.h"
#include "support/database_rows.h"

namespace tarvex {
namespace {

using widgettest::clickCentre;
using widgettest::findAs;
using widgettest::findByName;
using widgettest::isShown;
using widgettest::runUntil;
using widgettest::TestWindow;

// Types into the search field, given the focus inside the program: at the
// field's place the display's pointer finds the date presets' button, whose
// window lies over the sliding panel (not mended yet).
void typeHistorySearch(TestWindow& window, Gtk::Widget& view, const std::string& text) {
  widgettest::waitUntilShown(view, "history-search").grab_focus();
  widgettest::pressKey(window.window(), GDK_KEY_a, Gdk::CONTROL_MASK);
  if (text.empty()) {
    widgettest::pressKey(window.window(), GDK_KEY_BackSpace);
  } else {
    widgettest::typeText(window.window(), text);
  }
  widgettest::pump();
}

TEST(ComandasHistoryScreen, FilteredSearchedAndOpened) {
  installAppTheme(ThemeBrightness::light);
  // The shift, the orders' ids and their times are fixed: the screenshots
  // show the same on every run.
  testing::ComandasFixture fixture({}, false);
  fixture.openTurn(DateTime::fromSeconds(1767268800 - 3600));
  fixture.signIn("ana", UserRole::admin);
  const std::string burger = fixture.addComanda("kitchen", {"burger", "fries"}, ComandaStatus::entregado,
                                                {.id = std::string("0c6f1d2e-5a7b-4c8d-9e0f-1a2b3c4d5e01")});
  const std::string cola = fixture.addComanda("bar", {"cola"}, ComandaStatus::cancelado,
                                              {.id = std::string("0c6f1d2e-5a7b-4c8d-9e0f-1a2b3c4d5e02")});
  const std::string fries = fixture.addComanda("kitchen", {"fries"}, ComandaStatus::listo,
                                               {.id = std::string("0c6f1d2e-5a7b-4c8d-9e0f-1a2b3c4d5e03")});
  testing::execOn(*fixture.database, "UPDATE comandas SET created_at = 1767268800 + turn_number * 60, "
                                     "updated_at = CASE WHEN updated_at IS NULL THEN NULL "
                                     "ELSE 1767268800 + turn_number * 60 + 300 END");
  auto window = std::make_unique<TestWindow>(1280, 800);
  auto view = std::make_unique<ComandasHistoryView>(*fixture.container);
  window->show(*view);
  auto rows = [&] { return view->table() != nullptr ? view->table()->model().items().size() : 0u; };
  ASSERT_TRUE(runUntil([&] { return rows() == 3; }));
  widgettest::waitForLayout(window->window());
  widgettest::saveScreenshot(window->window(), "comandas_history.png");

  // The extra filters open behind the toggle; the badge counts them.
  clickCentre(*findByName(*view, "history-filter-toggle"));
  widgettest::waitUntilShown(*view, "history-search");
  ASSERT_TRUE(runUntil([&] { return findAs<Gtk::Revealer>(*view, "history-extra-filters")->get_child_revealed(); }));
  typeHistorySearch(*window, *view, "FRIES");
  ASSERT_TRUE(runUntil([&] { return rows() == 2; }))
      << rows() << " '" << findAs<Gtk::Entry>(*view, "history-search")->get_text() << "' '"
      << fixture.container->read(comandasHistoryFilterProvider).searchQuery << "'";
  ASSERT_TRUE(runUntil([&] { return widgettest::labelTextOf(*view, "history-filter-count") == "1"; }));
  findAs<Gtk::ComboBoxText>(*view, "history-status")->set_active_id("listo");
  ASSERT_TRUE(runUntil([&] { return rows() == 1; }));
  EXPECT_EQ(view->table()->model().items().front().comanda.id, fries);
  ASSERT_TRUE(runUntil([&] { return widgettest::labelTextOf(*view, "history-filter-count") == "2"; }));
  widgettest::waitForLayout(window->window());
  widgettest::saveScreenshot(window->window(), "comandas_history_filtered.png");

  // Clearing keeps the date range and empties the search field.
  clickCentre(widgettest::waitUntilShown(*view, "history-clear-filters"));
  ASSERT_TRUE(runUntil([&] { return rows() == 3; }));
  EXPECT_EQ(findAs<Gtk::Entry>(*view, "history-search")->get_text(), "");
  ASSERT_TRUE(runUntil([&] { return !isShown(*findByName(*view, "history-filter-count")); }));

  // A search that matches nothing.
  typeHistorySearch(*window, *view, "pizza");
  ASSERT_TRUE(runUntil([&] { return findByName(*view, "history-empty") != nullptr; }));
  typeHistorySearch(*window, *view, "");
  ASSERT_TRUE(runUntil([&] { return rows() == 3; }));

  // A row opens the order's details.
  typeHistorySearch(*window, *view, "cola");
  ASSERT_TRUE(runUntil([&] { return rows() == 1; }));
  clickCentre(widgettest::waitUntilShown(*view, "table-row-0"));
  Gtk::Widget& detail = widgettest::waitUntilShown(window->window(), "history-detail");
  EXPECT_EQ(widgettest::labelTextOf(detail, "history-detail-items"), "Items (1)");
  widgettest::waitForLayout(window->window());
  widgettest::saveScreenshot(window->window(), "comandas_history_detail.png");
  (void)burger;
  (void)cola;
}

}  // namespace
}  // namespace tarvex
