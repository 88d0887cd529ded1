// SPDX-License-Identifier: MIT
// The taxes screen as an owner uses it, in a real window over a real
// database: a tax with dates (an end before the start refused), its pause
// from the card's menu, its details and its deletion; and a refused write,
// as a client's server answers it, shown with the dialog still open.
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/calendar.h>
#include <gtkmm/entry.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/popover.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "features/common/theme/component_css.h"
#include "features/support/frame_wait.h"
#include "features/support/snackbar_test_clock.h"
#include "features/support/widget_harness.h"
#include "features/taxes/taxes_view.h"
#include "presentation/snackbar/snackbar_stack.h"
#include "repositories/taxes/tax_repository_provider.h"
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

using widgettest::snackbarSays;

// A server that refuses every write, as one answers a cashier's client, with
// a text of its own (no refusal frame).
constexpr const char* kServerRefusal = "Sin permiso";
// Its reads give nothing and its writes fail with an error result instead of an exception, so a
// screen over it sees the refusal only if it looks at the result it gets back.
class RefusingTaxes final : public TaxRepository {
 public:
  Task<CommandResult> create(Tax) override { return readyTask(CommandResult::error("c1", kServerRefusal)); }
  Task<CommandResult> update(Tax) override { return readyTask(CommandResult::error("c2", kServerRefusal)); }
  Task<CommandResult> deleteById(std::string) override { return readyTask(CommandResult::error("c3", kServerRefusal)); }
  Task<std::optional<Tax>> getById(std::string) override { return readyTask(std::optional<Tax>()); }
  // One empty list is all a watcher gets; no write changes it, so the test using this class can
  // look only at the dialog and the notice, never at a card.
  Stream<std::vector<Tax>> watchAll() override { return Stream<std::vector<Tax>>::value(std::vector<Tax>{}); }
  Stream<std::vector<Tax>> watchActiveTaxes() override { return watchAll(); }
};

// Each test has its own database file in its own temporary folder. A test must call open() before
// it builds a view, since the container the view takes does not exist until then.
class TaxesScreenTest : public ::testing::Test {
 protected:
  // Both are set before a widget is built. The tests compare English texts, such as the refusal of
  // an end date, so they depend on this locale.
  TaxesScreenTest() {
    setDefaultLocaleName("en");
    installAppTheme(ThemeBrightness::light);
  }
  // The container goes first, as its providers use the database; the close then runs to its end on
  // the main loop, before the members and with them the folder are destroyed. Window and view are
  // locals of the test body and are already gone here.
  ~TaxesScreenTest() override {
    container.reset();
    testing::runUntilComplete(database->close());
    clearDefaultLocaleName();
  }
  // The test's own overrides come first and the database is added to them, so a test that replaces
  // the repository still runs over this file.
  void open(std::vector<Override> extra = {}) {
    extra.push_back(databaseProvider.overrideWithValue(database));
    container = std::make_unique<ProviderContainer>(std::move(extra));
  }
  // Reads one value as text by wrapping the query as a scalar subquery: a count of no rows comes
  // back as "0", and a query that finds several rows gives the first.
  std::string text(const std::string& sql) {
    const auto rows = testing::runUntilComplete(database->customSelect("SELECT CAST((" + sql + ") AS TEXT)"));
    // In SQLite a scalar subquery that finds nothing yields NULL, which is returned as an empty
    // string; without this check std::get would throw on it.
    if (rows.empty() || sqlite::isNull(rows.front().at(0))) return {};
    return std::get<std::string>(rows.front().at(0));
  }
  // The ASSERT leaves only this helper: after a missing entry the test itself goes on.
  void type(Gtk::Window& w, const std::string& name, const std::string& value) {
    auto* entry = findAs<Gtk::Entry>(w, name);
    ASSERT_NE(entry, nullptr) << name;
    entry->set_text(value);
    widgettest::pump();
  }
  // Picks a day in a date field's calendar.
  void pickDay(Gtk::Window& w, const std::string& field, int year, int month, int day) {
    clickCentre(waitUntilShown(w, field));
    auto* calendar = dynamic_cast<Gtk::Calendar*>(&waitUntilShown(w, field + "-calendar"));
    // The calendar counts months from zero, so March 2025 is passed as 2 and 2025. The month is
    // set before the day, because the day is selected within the month on display.
    calendar->select_month(static_cast<guint>(month - 1), static_cast<guint>(year));
    calendar->select_day(static_cast<guint>(day));
    dynamic_cast<Gtk::Button*>(&waitUntilShown(w, field + "-choose"))->clicked();
    widgettest::pump();
  }
  // The popover is never opened: its entry is found through the menu button and its click is
  // emitted directly, so no layout or pointer position is involved.
  void choose(Gtk::Widget& view, const std::string& menu, const std::string& item) {
    auto* button = findAs<Gtk::MenuButton>(view, menu);
    ASSERT_NE(button, nullptr) << menu;
    auto* entry = findAs<Gtk::Button>(*button->get_popover(), item);
    ASSERT_NE(entry, nullptr) << item;
    entry->clicked();
  }

  // Declared before the database, whose initialiser needs its path; members are destroyed in
  // reverse, so the folder also outlives the database.
  testing::TemporaryFolder folder;
  std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>(
      testing::steadyDatabaseOptions((folder.path() / "taxes.sqlite").string()));
  std::unique_ptr<ProviderContainer> container;
  widgettest::SnackbarTestClock snackbars;
};

TEST_F(TaxesScreenTest, AnOwnerAddsATaxWithDatesPausesItLooksAtItAndDeletesIt) {
  open();
  widgettest::TestWindow window(1280, 900);
  TaxesView view(*container);
  window.show(view);
  Gtk::Window& w = window.window();
  ASSERT_TRUE(runUntil([&] { return findByName(view, "taxes-empty") != nullptr && widgettest::isShown(*findByName(view, "taxes-empty")); }));

  clickCentre(waitUntilShown(view, "taxes_create"));
  waitUntilShown(w, "tax-form");
  widgettest::waitForLayout(w);
  EXPECT_EQ(findAs<Gtk::Entry>(w, "tax-form-rate")->get_text(), "0.00");
  // The spaces are on purpose: the row is expected below as "IVA", trimmed.
  type(w, "tax-form-name", " IVA ");
  type(w, "tax-form-rate", "16");
  pickDay(w, "tax-form-start", 2025, 3, 10);
  // Nine days before the start. The calendar takes the day, and it is saving that refuses it.
  pickDay(w, "tax-form-end", 2025, 3, 1);
  EXPECT_EQ(widgettest::labelTextOf(w, "tax-form-start-text"), "10/03/2025");
  clickCentre(waitUntilShown(w, "tax-form-save"));
  ASSERT_TRUE(runUntil([&] { return snackbarSays("The end date cannot be before the start date"); }));
  EXPECT_NE(findByName(w, "tax-form"), nullptr) << "the refused dialog stays open";
  EXPECT_EQ(text("SELECT COUNT(*) FROM taxes"), "0");
  // Only the end is corrected; the start picked before the refusal has to survive it, as the dates
  // on the card show later.
  pickDay(w, "tax-form-end", 2025, 12, 31);
  widgettest::waitForLayout(w);
  widgettest::saveScreenshot(w, "tax_dialog.png");
  clickCentre(waitUntilShown(w, "tax-form-save"));
  ASSERT_TRUE(runUntil([&] { return findByName(w, "tax-form") == nullptr; }));
  ASSERT_TRUE(runUntil([&] { return text("SELECT COUNT(*) FROM taxes") == "1"; }));
  // The typed "16" is stored as a real number, which SQLite joins as "16.0". The test picked
  // neither icon nor colour, so the last two figures are the form's defaults.
  EXPECT_EQ(text("SELECT name || ':' || rate || ':' || is_active || ':' || icon_code || ':' || color_value FROM taxes"),
            "IVA:16.0:1:984391:4279858898");
  // The id is made when the tax is created, and the names of the card's widgets end in it.
  const std::string id = text("SELECT id FROM taxes");
  ASSERT_TRUE(runUntil([&] { return findByName(view, "tax-" + id) != nullptr; }));
  EXPECT_EQ(widgettest::labelTextOf(view, "tax-rate-" + id), "16.00%");
  EXPECT_EQ(widgettest::labelTextOf(view, "tax-dates-" + id), "10/03/2025 → 31/12/2025");
  EXPECT_EQ(widgettest::labelTextOf(view, "taxes-summary-rate"), "16.00%");
  widgettest::waitForLayout(w);
  widgettest::saveScreenshot(w, "taxes.png");

  choose(view, "tax-menu-" + id, "tax-toggle-" + id);
  ASSERT_TRUE(runUntil([&] { return text("SELECT is_active FROM taxes") == "0"; }));
  ASSERT_TRUE(runUntil([&] { return widgettest::labelTextOf(view, "taxes-summary-paused") == "1"; }));
  // A paused tax no longer counts in the summary: its only tax gone, the rate falls from 16.00% to
  // 0.00%.
  EXPECT_EQ(widgettest::labelTextOf(view, "taxes-summary-rate"), "0.00%");

  clickCentre(waitUntilShown(view, "tax-" + id));
  waitUntilShown(w, "tax-details");
  EXPECT_EQ(widgettest::labelTextOf(w, "tax-details-validity"), "10/03/2025 → 31/12/2025");
  widgettest::waitForLayout(w);
  widgettest::saveScreenshot(w, "tax_details.png");
  clickCentre(waitUntilShown(w, "tax-details-edit"));
  waitUntilShown(w, "tax-form");
  // The form shows the stored rate with two decimals, not the "16" that was typed.
  EXPECT_EQ(findAs<Gtk::Entry>(w, "tax-form-rate")->get_text(), "16.00");
  clickCentre(waitUntilShown(w, "tax-form-cancel"));
  ASSERT_TRUE(runUntil([&] { return findByName(w, "tax-form") == nullptr; })) << "an untouched dialog closes at once";

  choose(view, "tax-menu-" + id, "tax-delete-" + id);
  // Mapped in this frame, the confirmation's button is not laid out yet: a
  // click at its placeholder's centre would land nowhere.
  Gtk::Widget& confirm = waitUntilShown(w, "binary-positive");
  widgettest::waitForLayout(w);
  clickCentre(confirm);
  ASSERT_TRUE(runUntil([&] { return text("SELECT COUNT(*) FROM taxes") == "0"; }));
  ASSERT_TRUE(runUntil([&] { return findByName(w, "binary-positive") == nullptr; }));
}

TEST_F(TaxesScreenTest, ARefusedWriteIsShownAndTheDialogStaysOpen) {
  open({taxRepositoryProvider.overrideWithValue(std::make_shared<RefusingTaxes>())});
  widgettest::TestWindow window(1024, 800);
  TaxesView view(*container);
  window.show(view);
  Gtk::Window& w = window.window();
  clickCentre(waitUntilShown(view, "taxes_create"));
  waitUntilShown(w, "tax-form");
  // The rate is left as the form opens it; a name is enough for the save to reach the repository.
  type(w, "tax-form-name", "IVA");
  clickCentre(waitUntilShown(w, "tax-form-save"));
  ASSERT_TRUE(runUntil([&] { return snackbarSays(kServerRefusal); })) << "the server's own text, as it came";
  // One more turn of the loop lets a mistaken close happen before its absence is checked.
  widgettest::pump();
  EXPECT_NE(findByName(w, "tax-form"), nullptr) << "no dialog closes as after a success";
  EXPECT_EQ(findAs<Gtk::Entry>(w, "tax-form-name")->get_text(), "IVA");
}

}  // namespace
}  // namespace tarvex
