// SPDX-License-Identifier: MIT
// The expense screens as the owner and a cashier use them, in a real window
// over a real database file: an expense added, corrected with a reason and
// deleted with one; a monthly fixed expense with two days made in the form
// (a daily schedule with a picked hour on the way), paused, resumed and
// deleted with a reason; the categories with their totals.
#include <gtest/gtest.h>
#include <gtkmm/scrolledwindow.h>
#include <gdk/gdkkeysyms.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/menu.h>
#include <gtkmm/menuitem.h>
#include <gtkmm/spinbutton.h>

#include "core/l10n/app_localizations.h"
#include "features/common/table/sortable_data_table.h"
#include "features/common/theme/component_css.h"
#include "features/expense_categories/expense_categories_view.h"
#include "features/expenses/expenses_view.h"
#include "features/fixed_expenses/fixed_expenses_view.h"
#include "features/common/layout/chips.h"
#include "features/support/frame_wait.h"
#include "features/support/snackbar_test_clock.h"
#include "features/support/widget_harness.h"
#include "presentation/comandas/comandas_fixture.h"
#include "presentation/formatting/currency_formatter.h"
#include "presentation/snackbar/snackbar_stack.h"
#include "support/database_rows.h"

namespace tarvex {
namespace {

using widgettest::findByName;
using widgettest::runUntil;
using widgettest::waitUntilShown;

// Returns the first value of a one-column query as text, whatever its type, so a count compares
// with "1" and a real amount with "2500.5". The query is wrapped as a scalar subquery, so it must
// select a single column and carry no closing semicolon; of several rows just the first counts.
std::string expenseScalar(AppDatabase& db, const std::string& sql) {
  const auto rows = testing::selectOn(db, "SELECT CAST((" + sql + ") AS TEXT)");
  // A scalar subquery that finds no row yields NULL instead of an empty result, so the null test
  // is what turns an empty table into "none".
  if (rows.empty() || sqlite::isNull(rows.front().at(0))) return "none";
  return std::get<std::string>(rows.front().at(0));
}

// Activates the entry of the pop-up menu attached to `view` (the row's right-click menu).
bool activateMenuEntry(Gtk::Widget& view, const std::string& name) {
  bool found = false;
  // The list of attached menus belongs to GTK and is not freed here, while the list of children is
  // a new one that g_list_free releases below. Menus are looked up by the widget they are attached
  // to, so callers pass the view and not the clicked row.
  for (GList* menus = gtk_menu_get_for_attach_widget(GTK_WIDGET(view.gobj())); menus != nullptr; menus = menus->next) {
    GList* items = gtk_container_get_children(GTK_CONTAINER(menus->data));
    for (GList* item = items; item != nullptr; item = item->next) {
      if (std::string(gtk_widget_get_name(GTK_WIDGET(item->data))) == name) {
        gtk_menu_item_activate(GTK_MENU_ITEM(item->data));
        // Activating an item from code does not take the menu down, so it is closed by hand;
        // otherwise it would stay up over the next clicks.
        gtk_menu_shell_deactivate(GTK_MENU_SHELL(menus->data));
        found = true;
      }
    }
    g_list_free(items);
  }
  widgettest::pump();
  // False means that no attached menu has an entry of that name, and then nothing was activated or
  // closed. The tests use this to show that a role is not offered an action.
  return found;
}

class ExpensesScreensTest : public ::testing::Test {
 protected:
  // The administrator is signed in before a test builds its view. Her id "ana" is what the tests
  // later expect in user_id.
  ExpensesScreensTest() {
    installAppTheme(ThemeBrightness::light);
    fixture.signIn("ana", UserRole::admin);
  }
  std::string q(const std::string& sql) { return expenseScalar(*fixture.database, sql); }
  // The row (id, code, name, rate, symbol, base), told to the watchers of the currencies.
  void addCurrency(const std::string& values) {
    // The values are put into the SQL as they are, so texts bring their own quotes. The call
    // returns once the insert is complete.
    testing::runUntilComplete(fixture.database->customUpdate(
        "INSERT INTO currencies (id, code, name, exchange_rate, symbol, is_base) VALUES (" + values + ")", {},
        {"currencies"}));
  }

  // The views take the fixture's container by reference. They are locals of each test and so are
  // destroyed before the fixture.
  testing::ComandasFixture fixture;
  widgettest::SnackbarTestClock snackbars;
};

// One view stays open through the whole test while the signed-in user changes beneath it, so each
// role is seen on a screen that was already built. Writes are checked in the database as well as
// on the screen.
TEST_F(ExpensesScreensTest, TheOwnerAddsCorrectsAndDeletesAnExpenseAndACashierOnlyLooks) {
  widgettest::TestWindow window(1280, 860);
  ExpensesView view(*fixture.container);
  window.show(view);
  ASSERT_TRUE(runUntil([&] { return findByName(view, "expenses-content-empty") != nullptr; }));
  Gtk::Window& w = window.window();

  widgettest::clickCentre(waitUntilShown(view, "expenses_create"));
  waitUntilShown(w, "expense-description");
  // A new expense starts on the first category by name.
  ASSERT_TRUE(runUntil([&] { return widgettest::labelTextOf(w, "expense-category-value") == "Entertainment"; }));
  widgettest::clickCentre(waitUntilShown(w, "expense-category-field"));
  widgettest::clickCentre(waitUntilShown(w, "expense-category-result-Utilities"));
  ASSERT_TRUE(runUntil([&] { return widgettest::labelTextOf(w, "expense-category-value") == "Utilities"; }));
  widgettest::typeInto(w, "expense-description", "Luz del local");
  widgettest::typeInto(w, "expense-amount", "2500.5");
  widgettest::waitForLayout(w);
  widgettest::saveScreenshot(w, "expense_dialog.png");
  widgettest::clickCentre(waitUntilShown(w, "expense-save"));
  // There may be no table yet while the empty state is replaced, so the pointer is tested before
  // its model is read.
  ASSERT_TRUE(runUntil([&] { return view.table() != nullptr && view.table()->model().items().size() == 1; }));
  EXPECT_EQ(q("SELECT category || '|' || description || '|' || amount || '|' || user_id FROM expenses"),
            "Utilities|Luz del local|2500.5|ana");
  // The row can appear before the dialog has gone. Its end is awaited because the next click goes
  // to the table behind it.
  ASSERT_TRUE(runUntil([&] { return findByName(w, "expense-dialog") == nullptr; }));
  EXPECT_EQ(widgettest::labelTextOf(view, "kpi-tile-value"), "$2,500.50");

  // The category is renamed since: a correction keeps the stored name unless changed.
  testing::execOn(*fixture.database, "UPDATE expense_categories SET name = 'Luz y agua' WHERE name = 'Utilities'");
  widgettest::clickCentre(waitUntilShown(view, "table-row-0"));
  waitUntilShown(w, "expense-detail");
  widgettest::waitForLayout(w);
  widgettest::saveScreenshot(w, "expense_detail.png");
  widgettest::clickCentre(waitUntilShown(w, "expense-detail-edit"));
  waitUntilShown(w, "expense-reason");
  // An expense stores the category's name as text, so the rename above did not touch this row. The
  // dialog shows the stored "Utilities" although no category has that name any more.
  EXPECT_EQ(widgettest::labelTextOf(w, "expense-category-value"), "Utilities");
  widgettest::typeInto(w, "expense-description", "Luz de junio");
  widgettest::clickCentre(waitUntilShown(w, "expense-save"));
  // Saving without a reason shows the error and leaves the dialog open with the new description in
  // it, so only the reason has to be typed before the second save.
  ASSERT_TRUE(runUntil([&] { return findByName(w, "expense-reason-error") != nullptr; }));
  EXPECT_EQ(q("SELECT description FROM expenses"), "Luz del local");
  widgettest::typeInto(w, "expense-reason", "Mes equivocado");
  widgettest::clickCentre(waitUntilShown(w, "expense-save"));
  ASSERT_TRUE(runUntil([&] { return q("SELECT description FROM expenses") == "Luz de junio"; }));
  // The stored name survives a save as well: writing the new description did not replace the
  // category with "Luz y agua".
  EXPECT_EQ(q("SELECT category FROM expenses"), "Utilities");
  ASSERT_TRUE(runUntil([&] { return findByName(w, "expense-dialog") == nullptr; }));

  // A cashier opens the detail and gets no actions; the right-click menu only views.
  fixture.signIn("leo", UserRole::cashier);
  widgettest::clickCentre(waitUntilShown(view, "table-row-0"));
  waitUntilShown(w, "expense-detail");
  // The detail has been awaited already, so a missing button means that it is not offered, not
  // that the dialog is still to come.
  EXPECT_EQ(findByName(w, "expense-detail-edit"), nullptr);
  EXPECT_EQ(findByName(w, "expense-detail-delete"), nullptr);
  widgettest::pressKey(w, GDK_KEY_Escape);
  ASSERT_TRUE(runUntil([&] { return findByName(w, "expense-detail") == nullptr; }));
  widgettest::secondaryClickCentre(waitUntilShown(view, "table-row-0"));
  // The refused entry is looked for first because a failed search leaves the menu open. The view
  // entry is then activated from that same menu.
  EXPECT_FALSE(activateMenuEntry(view, "row-menu-delete"));
  EXPECT_TRUE(activateMenuEntry(view, "row-menu-view"));
  ASSERT_TRUE(runUntil([&] { return findByName(w, "expense-detail") != nullptr; }));
  widgettest::pressKey(w, GDK_KEY_Escape);
  ASSERT_TRUE(runUntil([&] { return findByName(w, "expense-detail") == nullptr; }));

  // The owner deletes it with a reason.
  fixture.signIn("ana", UserRole::admin);
  widgettest::clickCentre(waitUntilShown(view, "table-row-0"));
  widgettest::clickCentre(waitUntilShown(w, "expense-detail-delete"));
  widgettest::typeInto(w, "delete-reason", "Duplicado");
  widgettest::clickCentre(waitUntilShown(w, "delete-confirm"));
  ASSERT_TRUE(runUntil([&] { return q("SELECT COUNT(*) FROM expenses") == "0"; }));
  // The expense row is gone by now; its reason is kept in the audit log, in exactly one entry.
  EXPECT_EQ(q("SELECT COUNT(*) FROM audit_logs WHERE reason = 'Duplicado'"), "1");
  ASSERT_TRUE(runUntil([&] { return findByName(view, "expenses-content-empty") != nullptr; }));
}

// The form is taken through all its schedule kinds before it is saved once, so the stored row also
// shows that the earlier choices left nothing behind.
TEST_F(ExpensesScreensTest, TheOwnerMakesAMonthlyFixedExpensePausesResumesAndDeletesIt) {
  widgettest::TestWindow window(1280, 900);
  FixedExpensesView view(*fixture.container);
  window.show(view);
  ASSERT_TRUE(runUntil([&] { return findByName(view, "fixed-expenses-content-empty") != nullptr; }));
  Gtk::Window& w = window.window();

  widgettest::clickCentre(waitUntilShown(view, "fixed_expenses_create"));
  waitUntilShown(w, "fixed-expense-form");
  // Create mode: monthly on day 1.
  ASSERT_NE(findByName(w, "schedule-chip-1"), nullptr);
  widgettest::clickCentre(waitUntilShown(w, "fixed-expense-save"));
  // This error is looked up without a null test because it is part of the form from the start,
  // only hidden; so its visibility is awaited and not its existence.
  ASSERT_TRUE(runUntil([&] { return widgettest::isShown(*findByName(w, "fixed-expense-category-error")); }));
  EXPECT_EQ(q("SELECT COUNT(*) FROM fixed_expenses"), "0");

  widgettest::clickCentre(waitUntilShown(w, "fixed-expense-category-field"));
  widgettest::clickCentre(waitUntilShown(w, "expense-category-result-Rent"));
  ASSERT_TRUE(runUntil([&] { return widgettest::labelTextOf(w, "fixed-expense-category-value") == "Rent"; }));
  widgettest::typeInto(w, "fixed-expense-description", "Local");
  widgettest::typeInto(w, "fixed-expense-amount", "1850");
  // The amount takes the base currency's symbol (the one the first use of
  // the currencies seeds); its equivalences are offered once another exists.
  ASSERT_TRUE(runUntil([&] { return widgettest::labelTextOf(w, "fixed-expense-amount-prefix") == "US$"; }));
  // With the base currency alone the control exists but is hidden. The insert below names the
  // currencies table as changed, and that makes the control appear in the form that is already
  // open.
  EXPECT_FALSE(widgettest::isShown(*findByName(w, "fixed-expense-currency")));
  addCurrency("'eur', 'EUR', 'Euro', 0.9, '€', 0");
  widgettest::clickCentre(waitUntilShown(w, "fixed-expense-currency"));
  // The popover is closed by a click on its barrier without a choice, and must be gone before the
  // fields beneath can be clicked.
  widgettest::clickCentre(waitUntilShown(w, "currency-popover-barrier"));
  ASSERT_TRUE(runUntil([&] { return findByName(w, "currency-popover") == nullptr; }));
  auto* frequency = widgettest::findAs<Gtk::ComboBoxText>(w, "fixed-expense-frequency");
  ASSERT_NE(frequency, nullptr);
  // A daily schedule takes a picked time's hour; changing the frequency writes its default.
  frequency->set_active_id("daily");
  widgettest::pump();
  widgettest::clickCentre(waitUntilShown(w, "schedule-add-hour"));
  auto* hour = dynamic_cast<Gtk::SpinButton*>(&waitUntilShown(w, "schedule-hour-spin"));
  hour->set_value(14);
  widgettest::clickCentre(waitUntilShown(w, "schedule-hour-accept"));
  waitUntilShown(w, "schedule-hour-14-remove");
  // The picked hour joins the default one instead of replacing it: the schedule now holds 8 and
  // 14.
  waitUntilShown(w, "schedule-hour-8-remove");
  // Days and months are named in the application's language, whatever the
  // process's own locale.
  setDefaultLocaleName("de");
  // The language is switched before the frequency, so the weekly chips appear with German names.
  // Day 7 is Sunday, "So.", which means the week counts from Monday as 1; month 12 is "Dez".
  frequency->set_active_id("weekly");
  const auto chipReads = [&](const char* name, const char* text) {
    // The chip is looked up anew on every try, since a change of frequency replaces the chips and
    // a kept pointer could outlive its widget.
    Gtk::Widget* chip = findByName(w, name);
    return chip != nullptr && widgettest::countVisibleLabels(*chip, text) == 1;
  };
  EXPECT_TRUE(runUntil([&] { return chipReads("schedule-chip-7", "So."); }));
  frequency->set_active_id("annual");
  EXPECT_TRUE(runUntil([&] { return chipReads("schedule-chip-12", "Dez"); }));
  clearDefaultLocaleName();
  // Returning to monthly writes the default day 1 again, so day 15 must be clicked after this
  // change. The click adds to the default, which gives the [1,15] stored below.
  frequency->set_active_id("monthly");
  widgettest::pump();
  widgettest::clickCentre(waitUntilShown(w, "schedule-chip-15"));
  ASSERT_TRUE(runUntil([&] {
    auto* chip = findByName(w, "schedule-chip-15");
    return chip != nullptr && dynamic_cast<TarvexFilterChip*>(chip)->isSelected();
  }));
  // The editor explains itself: its information icon opens the days' text.
  widgettest::clickCentre(*findByName(*findByName(w, "fixed-expense-schedule"), "schedule-info"));
  // The expected text is read through the current localizations on each try, so it follows the
  // language in force after the German one was cleared.
  ASSERT_TRUE(runUntil([&] {
    return widgettest::labelTextOf(w, "info-card-message") == currentL10n()->fixedExpenseDaysOfMonthInfo();
  }));
  widgettest::clickCentre(waitUntilShown(w, "popover-barrier"));
  ASSERT_TRUE(runUntil([&] { return findByName(w, "info-popover") == nullptr; }));
  widgettest::waitForLayout(w);
  widgettest::saveScreenshot(w, "fixed_expense_form.png");
  widgettest::clickCentre(waitUntilShown(w, "fixed-expense-save"));
  ASSERT_TRUE(runUntil([&] { return q("SELECT COUNT(*) FROM fixed_expenses") == "1"; }));
  // The amount was typed as "1850" but is stored as a real number, which SQLite casts to "1850.0".
  // The schedule holds days of the month only, with no trace of the hours, weekdays or months
  // shown before.
  EXPECT_EQ(q("SELECT category || '|' || description || '|' || amount || '|' || frequency || '|' || schedule_data || "
              "'|' || active || '|' || user_id FROM fixed_expenses"),
            R"(Rent|Local|1850.0|monthly|{"daysOfMonth":[1,15]}|1|ana)");
  ASSERT_TRUE(runUntil([&] { return view.table() != nullptr && findByName(w, "fixed-expense-form") == nullptr; }));
  widgettest::waitForLayout(w);
  widgettest::saveScreenshot(w, "fixed_expenses_list.png");
  // Its total is what the two bookings a month cost, and says so.
  Gtk::Widget& total = *findByName(view, "fixed-expenses-kpi-total");
  // Two bookings a month, on days 1 and 15, of 1850 each make 3700.
  EXPECT_EQ(widgettest::labelTextOf(total, "kpi-tile-value"), "$" + CurrencyFormatter::formatPrice(3700.0));
  EXPECT_EQ(widgettest::labelTextOf(total, "kpi-tile-caption"), currentL10n()->sEquivalenteMensual());

  // Paused and resumed from the row's menu.
  widgettest::secondaryClickCentre(waitUntilShown(view, "table-row-0"));
  ASSERT_TRUE(activateMenuEntry(view, "row-menu-toggle"));
  ASSERT_TRUE(runUntil([&] { return q("SELECT active FROM fixed_expenses") == "0"; }));
  // The tile reads active out of all, so the single paused expense gives "0 / 1". Either the named
  // label or any visible label with that text will do.
  ASSERT_TRUE(runUntil([&] { return widgettest::labelTextOf(view, "fixed-expenses-kpi-active-value") == "0 / 1" ||
                                    widgettest::countVisibleLabels(view, "0 / 1") > 0; }));
  // The menu is opened again for the way back: the same entry pauses an active expense and resumes
  // a paused one.
  widgettest::secondaryClickCentre(waitUntilShown(view, "table-row-0"));
  ASSERT_TRUE(activateMenuEntry(view, "row-menu-toggle"));
  ASSERT_TRUE(runUntil([&] { return q("SELECT active FROM fixed_expenses") == "1"; }));

  // A cashier is refused the pause in the repository and sees no protected entries.
  fixture.signIn("leo", UserRole::cashier);
  widgettest::secondaryClickCentre(waitUntilShown(view, "table-row-0"));
  EXPECT_FALSE(activateMenuEntry(view, "row-menu-toggle"));
  EXPECT_FALSE(activateMenuEntry(view, "row-menu-delete"));
  // Its menu only views: the form opens and closes again.
  ASSERT_TRUE(activateMenuEntry(view, "row-menu-view"));
  waitUntilShown(w, "fixed-expense-form");
  widgettest::pressKey(w, GDK_KEY_Escape);
  ASSERT_TRUE(runUntil([&] { return findByName(w, "fixed-expense-form") == nullptr; }));
  // Still active: neither the two refused entries nor opening and closing the form changed the
  // row.
  EXPECT_EQ(q("SELECT active FROM fixed_expenses"), "1");
  fixture.signIn("ana", UserRole::admin);

  // Deleted with a reason.
  widgettest::secondaryClickCentre(waitUntilShown(view, "table-row-0"));
  ASSERT_TRUE(activateMenuEntry(view, "row-menu-delete"));
  widgettest::clickCentre(waitUntilShown(w, "delete-confirm"));
  // Confirming without a reason deletes nothing and keeps the dialog open, so the reason is typed
  // into the same dialog and confirmed again.
  ASSERT_TRUE(runUntil([&] { return findByName(w, "delete-reason-error") != nullptr; }));
  EXPECT_EQ(q("SELECT COUNT(*) FROM fixed_expenses"), "1");
  widgettest::typeInto(w, "delete-reason", "Nos mudamos");
  widgettest::clickCentre(waitUntilShown(w, "delete-confirm"));
  ASSERT_TRUE(runUntil([&] { return q("SELECT COUNT(*) FROM fixed_expenses") == "0"; }));
}

TEST_F(ExpensesScreensTest, TheCategoriesScreenSumsTheExpensesByName) {
  // The rows are written before the view exists, so its first load already finds them and no
  // change has to be announced.
  testing::execOn(*fixture.database,
                  "INSERT INTO expenses (id, category, description, amount, user_id, created_at) VALUES "
                  "('e1', 'Rent', 'Local', 1850, 'ana', 100), ('e2', 'Gone', 'Antigua', 40, 'ana', 200), "
                  "('e3', 'Rent', 'Local', 1850, 'ana', 300), ('e4', 'Utilities', 'Luz', 60, 'ana', 400)");
  widgettest::TestWindow window(1280, 860);
  ExpenseCategoriesView view(*fixture.container);
  window.show(view);
  // The expense count is awaited as the sign that the data has arrived; the other labels are then
  // read without waiting.
  ASSERT_TRUE(runUntil([&] { return widgettest::labelTextOf(view, "expense-categories-summary-expenses") == "4"; }));
  // The expenses name three categories, yet the tile says 16: it counts the stored categories, not
  // the names in use.
  EXPECT_EQ(widgettest::labelTextOf(view, "expense-categories-summary-count"), "16");
  EXPECT_EQ(widgettest::labelTextOf(view, "expense-categories-summary-total"), "$3,800.00");
  // The ranking goes by total, largest first: Rent 2 x 1850 = 3700, Utilities 60, Gone 40.
  // Together they make the 3,800 above, and the number in brackets is how many expenses each has.
  EXPECT_EQ(widgettest::labelTextOf(view, "expense-categories-top-0"), "$3,700.00 (2)");
  EXPECT_EQ(widgettest::labelTextOf(view, "expense-categories-top-2"), "$40.00 (1)");
  widgettest::waitForLayout(window.window());
  widgettest::saveScreenshot(window.window(), "expense_categories.png");

  // Wide, the 300-wide summary column and the list beside it each scroll by
  // themselves, both as high as the screen; narrow, the page scrolls with the
  // list in a box of 0.6 of the window's height.
  const auto scrollsOnItsOwn = [&](const std::string& name) {
    auto* scroller = widgettest::findAs<Gtk::ScrolledWindow>(view, name);
    Gtk::PolicyType horizontal, vertical;
    scroller->get_policy(horizontal, vertical);
    // An automatic vertical policy means that the area scrolls by itself; with another policy its
    // content is left to the page.
    return vertical == Gtk::POLICY_AUTOMATIC;
  };
  ASSERT_TRUE(runUntil([&] { return scrollsOnItsOwn("expense-categories-summary-scroll"); }));
  EXPECT_TRUE(scrollsOnItsOwn("expense-categories-list-scroll"));
  // Both pointers are taken in the wide layout and the list's is used again after the resize, so
  // the view has to keep these widgets when it changes layout instead of building new ones.
  auto* summary = findByName(view, "expense-categories-summary-scroll");
  auto* list = findByName(view, "expense-categories-list-scroll");
  EXPECT_EQ(summary->get_allocated_width(), 300);
  EXPECT_GT(summary->get_allocated_height(), 600) << "the column stands as high as the screen";
  EXPECT_EQ(summary->get_allocated_height(), list->get_allocated_height());
  window.window().resize(800, 860);
  ASSERT_TRUE(runUntil([&] { return !scrollsOnItsOwn("expense-categories-summary-scroll"); }));
  // Worked out again on each try, because the window reaches its new size only after some frames.
  // At a height of 860 the box is 516; a fraction is cut off, not rounded.
  const auto boxHeight = [&] { return static_cast<int>(window.window().get_allocated_height() * 0.6); };
  ASSERT_TRUE(runUntil([&] { return list->get_allocated_height() == boxHeight(); }))
      << list->get_allocated_height() << " against " << boxHeight();
}

}  // namespace
}  // namespace tarvex
