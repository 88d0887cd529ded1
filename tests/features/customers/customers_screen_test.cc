// SPDX-License-Identifier: MIT
// The customers screen over a real database: a customer with a discount
// typed in the dialog, found by a search without its accent, its details,
// the summary of every sale with the best customers, and a stored discount
// of 12.34 that survives opening and saving the dialog.
#include <gtest/gtest.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "features/common/theme/component_css.h"
#include "features/customers/customers_view.h"
#include "features/support/frame_wait.h"
#include "features/support/snackbar_test_clock.h"
#include "features/support/widget_harness.h"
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

// Drives the customers view against a real database file and checks in turn what the form refuses,
// what it stores and what the summary and the search show. The constructor fixes the English
// locale and light theme, then builds a container whose only override is the database. Rows the
// screen cannot create, such as sales, are written with exec, and text reads values back for
// comparison. Because writes reach the view asynchronously, the test waits for a condition before
// it checks the values that depend on it.
class CustomersScreenTest : public ::testing::Test {
 protected:
  CustomersScreenTest() {
    setDefaultLocaleName("en");
    installAppTheme(ThemeBrightness::light);
    // The database is ready at this point, as its member initializer runs before the constructor's
    // body.
    container = std::make_unique<ProviderContainer>(std::vector<Override>{databaseProvider.overrideWithValue(database)});
  }
  ~CustomersScreenTest() override {
    // The providers hold the database, so the container is released before it is closed.
    container.reset();
    testing::runUntilComplete(database->close());
    clearDefaultLocaleName();
  }
  std::string text(const std::string& sql) {
    // A single value cast to text: a count of one reads "1", a real 10 reads "10.0". NULL and a
    // missing row both become an empty string, which the wait on updated_at below relies on.
    const auto rows = testing::runUntilComplete(database->customSelect("SELECT CAST((" + sql + ") AS TEXT)"));
    if (rows.empty() || sqlite::isNull(rows.front().at(0))) return {};
    return std::get<std::string>(rows.front().at(0));
  }
  void exec(const std::string& sql, const TableSet& tables) {
    // The written tables are named by the caller because raw SQL does not announce them; the open
    // view is expected to follow these writes.
    testing::runUntilComplete(database->customUpdate(sql, {}, tables));
  }
  void type(Gtk::Window& w, const std::string& name, const std::string& value) {
    auto* entry = findAs<Gtk::Entry>(w, name);
    ASSERT_NE(entry, nullptr) << name;
    // Sets the text directly instead of sending keys, so the entry needs no focus. The pump then
    // lets pending events run before the next step.
    entry->set_text(value);
    widgettest::pump();
  }

  // Declared before the database stored in it, so the folder is removed after the database object
  // is gone.
  testing::TemporaryFolder folder;
  std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>(
      testing::steadyDatabaseOptions((folder.path() / "customers.sqlite").string()));
  std::unique_ptr<ProviderContainer> container;
  widgettest::SnackbarTestClock snackbars;
};

TEST_F(CustomersScreenTest, AnOwnerAddsACustomerWithADiscountFindsHerAndSeesTheSummary) {
  // Inserted before the view exists, so the first list already contains it. The two decimals of
  // 12.34 matter at the end, where a rounded discount would show.
  exec("INSERT INTO customers (id, name, default_discount_type, default_discount_value, created_at) "
       "VALUES ('luis', 'Luis', 'percentage', 12.34, 1700000000)",
       {"customers"});
  widgettest::TestWindow window(1280, 900);
  CustomersView view(*container);
  window.show(view);
  Gtk::Window& w = window.window();
  ASSERT_TRUE(runUntil([&] { return findByName(view, "customer-luis") != nullptr; }));

  clickCentre(waitUntilShown(view, "customers_create"));
  waitUntilShown(w, "customer-form");
  widgettest::waitForLayout(w);
  // The surrounding spaces are deliberate: the stored name is expected without them.
  type(w, "customer-form-name", " José Pérez ");
  type(w, "customer-form-email", "jose@@example");
  findAs<Gtk::ComboBoxText>(w, "customer-form-discount-kind")->set_active_id("percentage");
  widgettest::pump();
  // Just over the limit of 100 for a percentage. With the malformed email this makes two faulty
  // fields, and one save has to mark both.
  type(w, "customer-form-discount", "100.5");
  clickCentre(waitUntilShown(w, "customer-form-save"));
  ASSERT_TRUE(runUntil([&] { return widgettest::labelTextOf(w, "customer-form-email-error") == "Invalid email"; }));
  EXPECT_EQ(widgettest::labelTextOf(w, "customer-form-discount-error"), "The percentage cannot exceed 100%");
  // The one row is Luis, inserted at the start.
  EXPECT_EQ(text("SELECT COUNT(*) FROM customers"), "1") << "nothing is written while a field is wrong";
  type(w, "customer-form-email", "jose@example.com");
  type(w, "customer-form-discount", "10");
  widgettest::waitForLayout(w);
  widgettest::saveScreenshot(w, "customer_dialog.png");
  clickCentre(waitUntilShown(w, "customer-form-save"));
  ASSERT_TRUE(runUntil([&] { return findByName(w, "customer-form") == nullptr; }));
  // The discount typed as 10 reads "10.0" because the value is stored as a real number.
  EXPECT_EQ(text("SELECT name || ':' || email || ':' || default_discount_type || ':' || default_discount_value "
                 "FROM customers WHERE id <> 'luis'"),
            "José Pérez:jose@example.com:percentage:10.0");
  // The new customer's id is generated on saving, and both the sales rows and the widget names
  // below are built from it.
  const std::string jose = text("SELECT id FROM customers WHERE id <> 'luis'");

  // Sales with and without a customer: the summary counts them all.
  exec("INSERT INTO users (id, name, password, role) VALUES ('ana', 'Ana', 'pbkdf2:x', 'admin')", {"users"});
  exec("INSERT INTO working_turns (id, opened_by_user_id, start_time, initial_cash) VALUES ('turn', 'ana', 1700000000, 0)",
       {"working_turns"});
  // The rows refer to the user, turn and customers written earlier. They add up to 30 + 5 + 7.5 =
  // 42.50 over three sales, one of them without a customer.
  exec("INSERT INTO sales (id, total, amount_paid, change, working_turn_id, customer_id, created_at) VALUES "
       "('s1', 30, 30, 0, 'turn', '" + jose + "', 1700000100), ('s2', 5, 5, 0, 'turn', 'luis', 1700000200), "
       "('s3', 7.5, 7.5, 0, 'turn', NULL, 1700000300)",
       {"sales"});
  ASSERT_TRUE(runUntil([&] { return widgettest::labelTextOf(view, "customers-summary-sales") == "3"; }));
  EXPECT_EQ(widgettest::labelTextOf(view, "customers-summary-total"), "$42.50");
  // The best customer is José, with 30.00 from one sale, which is the number in brackets.
  EXPECT_EQ(widgettest::labelTextOf(view, "customers-top-1"), "$30.00 (1)");
  widgettest::waitForLayout(w);
  widgettest::saveScreenshot(w, "customers.png");

  // "jose" has to match "José Pérez" regardless of accent and capitals. The wait is for Luis to
  // vanish, as José is listed before the filter acts as well.
  findAs<Gtk::Entry>(view, "customers-search")->set_text("jose");
  ASSERT_TRUE(runUntil([&] { return findByName(view, "customer-luis") == nullptr; }));
  EXPECT_NE(findByName(view, "customer-" + jose), nullptr);
  // The customer count follows the search, unlike the sales figures next to it.
  EXPECT_EQ(widgettest::labelTextOf(view, "customers-summary-count"), "1");
  EXPECT_EQ(widgettest::labelTextOf(view, "customers-summary-sales"), "3") << "the sales ignore the search";
  findAs<Gtk::Entry>(view, "customers-search")->set_text("");
  ASSERT_TRUE(runUntil([&] { return findByName(view, "customer-luis") != nullptr; }));

  // Opening and saving a stored 12.34 keeps it.
  clickCentre(waitUntilShown(view, "customer-luis"));
  waitUntilShown(w, "customer-details");
  EXPECT_EQ(widgettest::labelTextOf(w, "customer-details-discount"), "12.34%");
  // The inserted created_at of 1700000000 counts seconds since 1970 and falls on 14 November 2023,
  // 22:13:20 UTC.
  EXPECT_EQ(widgettest::labelTextOf(w, "customer-details-since"), "14/11/2023");
  widgettest::waitForLayout(w);
  widgettest::saveScreenshot(w, "customer_details.png");
  clickCentre(waitUntilShown(w, "customer-details-edit"));
  waitUntilShown(w, "customer-form");
  // The form has to show the stored decimals in full, because saving writes back what the field
  // holds.
  EXPECT_EQ(findAs<Gtk::Entry>(w, "customer-form-discount")->get_text(), "12.34");
  clickCentre(waitUntilShown(w, "customer-form-save"));
  ASSERT_TRUE(runUntil([&] { return findByName(w, "customer-form") == nullptr; }));
  // The insert left updated_at unset, so a value there proves that the save reached the row.
  // Without this wait the next check could pass on the untouched row, since it expects the very
  // values inserted at the start.
  ASSERT_TRUE(runUntil([&] { return !text("SELECT updated_at FROM customers WHERE id = 'luis'").empty(); }));
  EXPECT_EQ(text("SELECT default_discount_value || ':' || created_at FROM customers WHERE id = 'luis'"),
            "12.34:1700000000");
}

}  // namespace
}  // namespace tarvex
