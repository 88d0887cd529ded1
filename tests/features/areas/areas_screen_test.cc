// SPDX-License-Identifier: MIT
// The areas screen over a real database: an area made with only a name, an
// area without colour or icon paused from its menu and kept unset, the
// summary, the details and a deletion.
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/popover.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "features/areas/areas_view.h"
#include "features/common/theme/component_css.h"
#include "features/support/frame_wait.h"
#include "features/support/snackbar_test_clock.h"
#include "features/support/widget_harness.h"
#include "presentation/snackbar/snackbar_stack.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"
#include "support/steady_database.h"

namespace tarvex {
namespace {

using widgettest::clickCentre;
using widgettest::findAs;
using widgettest::findByName;
using widgettest::runUntil;
using widgettest::waitUntilShown;

// Drives AreasView in a test window over a database file in a temporary folder. The test acts
// through the widgets, by clicks, menu entries and typed names, and then reads the outcome both
// from the screen and from the table by SQL. Saving and reloading do not finish within the click,
// so steps are followed by a wait until the expected state appears. The view gets its database
// through the container, whose database provider is overridden with the fixture's own.
class AreasScreenTest : public ::testing::Test {
 protected:
  AreasScreenTest() {
    // Set before any view exists, because the test compares texts such as "No description" with
    // the English wording.
    setDefaultLocaleName("en");
    installAppTheme(ThemeBrightness::light);
    container = std::make_unique<ProviderContainer>(std::vector<Override>{databaseProvider.overrideWithValue(database)});
  }
  ~AreasScreenTest() override {
    // The container goes before the database is closed, so that what it holds is released while
    // the database is still open.
    container.reset();
    testing::runUntilComplete(database->close());
    // The locale is shared by the whole process; left set, it would reach the tests that run
    // afterwards.
    clearDefaultLocaleName();
  }
  // Reads a single value as text. The cast makes integers arrive as strings too, which the
  // std::get below needs; no row and NULL both come back as an empty string.
  std::string text(const std::string& sql) {
    const auto rows = testing::runUntilComplete(database->customSelect("SELECT CAST((" + sql + ") AS TEXT)"));
    if (rows.empty() || sqlite::isNull(rows.front().at(0))) return {};
    return std::get<std::string>(rows.front().at(0));
  }
  // Presses an entry of a menu without opening it: the button is looked up in the popover and its
  // handler is called. A failed ASSERT leaves just this helper, and the test goes on after it.
  void choose(Gtk::Widget& view, const std::string& menu, const std::string& item) {
    auto* button = findAs<Gtk::MenuButton>(view, menu);
    ASSERT_NE(button, nullptr) << menu;
    auto* entry = findAs<Gtk::Button>(*button->get_popover(), item);
    ASSERT_NE(entry, nullptr) << item;
    entry->clicked();
  }

  // Declared before the database, which builds its path from it; members are destroyed in reverse,
  // so the folder also outlives the database.
  testing::TemporaryFolder folder;
  std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>(
      testing::steadyDatabaseOptions((folder.path() / "areas.sqlite").string()));
  std::unique_ptr<ProviderContainer> container;
  widgettest::SnackbarTestClock snackbars;
};

TEST_F(AreasScreenTest, AnOwnerAddsAnAreaPausesAnotherAndDeletesIt) {
  // Icon and colour are left out and stay NULL, which the check after the pause relies on.
  testing::runUntilComplete(database->customUpdate(
      "INSERT INTO areas (id, name, active, created_at) VALUES ('bar', 'Barra', 1, 1700000000)", {}, {"areas"}));
  widgettest::TestWindow window(1280, 900);
  AreasView view(*container);
  window.show(view);
  Gtk::Window& w = window.window();
  ASSERT_TRUE(runUntil([&] { return findByName(view, "area-bar") != nullptr; }));

  clickCentre(waitUntilShown(view, "areas_create"));
  waitUntilShown(w, "area-form");
  widgettest::waitForLayout(w);
  // Saved with an empty name first: the form must refuse with a notice and stay open for the name
  // typed next.
  clickCentre(waitUntilShown(w, "area-form-save"));
  const std::string nameRequired(currentL10n()->sElNombreEsObligatorio());
  ASSERT_TRUE(runUntil([&] {
    for (const auto& item : SnackbarStack::shared().items())
      if (item->snackbar.message == nameRequired) return true;
    return false;
  }));
  findAs<Gtk::Entry>(w, "area-form-name")->set_text("Cocina");
  widgettest::pump();
  widgettest::waitForLayout(w);
  widgettest::saveScreenshot(w, "area_dialog.png");
  clickCentre(waitUntilShown(w, "area-form-save"));
  ASSERT_TRUE(runUntil([&] { return findByName(w, "area-form") == nullptr; }));
  // The values are joined into one string. Joining with NULL gives NULL in SQL, so without IFNULL
  // the missing description would blank out the whole result.
  EXPECT_EQ(text("SELECT icon_code || ':' || color_value || ':' || active || ':' || IFNULL(description, '-') FROM areas "
                 "WHERE name = 'Cocina'"),
            "62124:4279858898:1:-");

  choose(view, "area-menu-bar", "area-toggle-bar");
  ASSERT_TRUE(runUntil([&] { return text("SELECT active FROM areas WHERE id = 'bar'") == "0"; }));
  // "--" means that both columns are still NULL: the switch has not written the form's default
  // icon and colour into them.
  EXPECT_EQ(text("SELECT IFNULL(icon_code, '-') || IFNULL(color_value, '-') FROM areas WHERE id = 'bar'"), "--")
      << "switching keeps an unset icon and colour unset";
  // The summary follows after the write, so one figure is waited for and the others are read then:
  // two areas, one active and one paused.
  ASSERT_TRUE(runUntil([&] { return widgettest::labelTextOf(view, "areas-summary-paused") == "1"; }));
  EXPECT_EQ(widgettest::labelTextOf(view, "areas-summary-count"), "2");
  EXPECT_EQ(widgettest::labelTextOf(view, "areas-summary-active"), "1");
  widgettest::waitForLayout(w);
  widgettest::saveScreenshot(w, "areas.png");

  clickCentre(waitUntilShown(view, "area-bar"));
  waitUntilShown(w, "area-details");
  EXPECT_EQ(widgettest::labelTextOf(w, "area-details-description"), "No description");
  widgettest::waitForLayout(w);
  widgettest::saveScreenshot(w, "area_details.png");
  clickCentre(waitUntilShown(w, "area-details-edit"));
  waitUntilShown(w, "area-form");
  clickCentre(waitUntilShown(w, "area-form-cancel"));
  ASSERT_TRUE(runUntil([&] { return findByName(w, "area-form") == nullptr; }));

  choose(view, "area-menu-bar", "area-delete-bar");
  // Mapped in this frame, the confirmation's button is not laid out yet: a
  // click at its placeholder's centre would land nowhere.
  Gtk::Widget& confirm = waitUntilShown(w, "binary-positive");
  widgettest::waitForLayout(w);
  clickCentre(confirm);
  // The row goes from the table first and its card from the view after that, hence two waits.
  ASSERT_TRUE(runUntil([&] { return text("SELECT COUNT(*) FROM areas WHERE id = 'bar'") == "0"; }));
  ASSERT_TRUE(runUntil([&] { return findByName(view, "area-bar") == nullptr; }));
}

}  // namespace
}  // namespace tarvex
