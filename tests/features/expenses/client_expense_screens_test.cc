// SPDX-License-Identifier: MIT
// The expense screens of client terminals in client mode, against the real
// sync server of another instance: the owner's fixed expense is stored on the
// server, the terminal's own generator books nothing while the server's books
// the missed dates once, the booked expenses reach the terminal's list, and
// the server's refusals (a category name already in use, a cashier's edit of
// a fixed expense) keep the dialog open with the message and change nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "core/l10n/app_localizations.h"
#include "core/platform/desktop_notifications.h"
#include "features/common/table/sortable_data_table.h"
#include "features/common/theme/component_css.h"
#include "features/expense_categories/expense_categories_view.h"
#include "features/expenses/expenses_view.h"
#include "features/fixed_expenses/fixed_expenses_view.h"
#include "features/support/frame_wait.h"
#include "features/support/served_terminal.h"
#include "features/support/server_device.h"
#include "features/support/snackbar_test_clock.h"
#include "features/support/widget_harness.h"
#include "data/daos/fixed_expenses_dao.h"
#include "data/models/fixed_expense_due_dates.h"
#include "data/models/fixed_expense_schedule.h"
#include "data/providers/auth_provider.h"
#include "network/providers/sync_client_terminal.h"
#include "network/providers/sync_server.h"
#include "network/sync/sync_operation_mode.h"
#include "presentation/fixed_expenses/fixed_expense_generator.h"
#include "presentation/snackbar/snackbar_stack.h"
#include "repositories/users/users_repository.h"
#include "repositories/users/users_repository_provider.h"
#include "support/database_rows.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using widgettest::clickCentre;
using widgettest::findByName;
using widgettest::TestWindow;
using widgettest::waitUntilShown;

class ExpenseRecordedDesktop final : public DesktopNotifications {
 public:
  void show(const std::string&, const std::string&) override {}
  Task<void> notify(DesktopNotification notification) override {
    shown.push_back(std::move(notification));
    co_return;
  }
  std::vector<DesktopNotification> shown;
};

using widgettest::snackbarSays;

class ClientExpenseScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    installAppTheme(ThemeBrightness::light);
    setDefaultLocaleName("es");
    const Clock::TimePoint today(std::chrono::seconds(localMoment(LocalDay{2026, 3, 10}, 12).secondsSinceEpoch()));
    generatorClock->set(today);
    server = std::make_unique<widgettest::ServerDevice>(std::vector<Override>{
        desktopNotificationsProvider.overrideWithValue(std::shared_ptr<DesktopNotifications>(desktop)),
        fixedExpenseClockProvider.overrideWithValue(std::shared_ptr<Clock>(generatorClock))});
    server->clock().set(today);  // the day of the server's command routines too, before its start
    server->startAsServerWithAdministrator("Jefe", "clave-1");
    address = widgettest::servedAddress(*server);
    // A cashier who may open the back office, but not correct its records.
    User cashier{.id = "u-caja", .name = "Caja", .password = "caja-1", .role = UserRole::cashier};
    auto hiring = server->container().read(usersRepositoryProvider)
                      ->createWithAccess(cashier, {TarvexModules::management}, {}, UserCreation::any);
    ASSERT_TRUE(testing::runUntilComplete(std::move(hiring)).success);
    owner = terminal("owner", "Jefe", "clave-1", UserRole::admin);
  }
  void TearDown() override {
    for (auto* t : {&owner, &cashier})
      if (*t) testing::runUntilComplete((*t)->holder()->disconnect());
    cashier.reset();
    owner.reset();
    server.reset();
    clearDefaultLocaleName();
  }

  /// A terminal signed in as `user` (the server's user of that name, with its role).
  std::unique_ptr<testing::SyncClientTerminal> terminal(const std::string& folderName, const std::string& user,
                                                        const std::string& password, UserRole role) {
    return widgettest::servedTerminal(*server, address, folder.path() / folderName, user, password, role);
  }
  bool until(const std::function<bool()>& done) { return widgettest::untilServed(*server, done); }
  std::string onServer(const std::string& sql) { return testing::valueText(server->database(), sql); }
  std::string onTerminal(testing::SyncClientTerminal& t, const std::string& sql) {
    return testing::valueText(*t.database, sql);
  }

  testing::TemporaryFolder folder;
  widgettest::SnackbarTestClock snackbars;
  std::shared_ptr<ExpenseRecordedDesktop> desktop = std::make_shared<ExpenseRecordedDesktop>();
  std::shared_ptr<testing::ManualClock> generatorClock = std::make_shared<testing::ManualClock>();
  std::unique_ptr<widgettest::ServerDevice> server;
  ChosenSyncServer address;
  std::unique_ptr<testing::SyncClientTerminal> owner;
  std::unique_ptr<testing::SyncClientTerminal> cashier;
};

TEST_F(ClientExpenseScreensTest, TheServerBooksTheOwnersFixedExpenseOnceWhoeverAsksAndItsRefusalsKeepTheDialogsOpen) {
  // The owner enters the rent on the terminal: the row is the server's.
  {
    TestWindow window(1280, 900);
    FixedExpensesView view(*owner->container);
    window.show(view);
    Gtk::Window& w = window.window();
    ASSERT_TRUE(until([&] { return findByName(view, "fixed-expenses-content-empty") != nullptr; }));
    clickCentre(waitUntilShown(view, "fixed_expenses_create"));
    waitUntilShown(w, "fixed-expense-form");
    clickCentre(waitUntilShown(w, "fixed-expense-category-field"));
    ASSERT_TRUE(until([&] { return findByName(w, "expense-category-result-Rent") != nullptr; }));
    clickCentre(waitUntilShown(w, "expense-category-result-Rent"));
    widgettest::typeInto(w, "fixed-expense-description", "Local");
    widgettest::typeInto(w, "fixed-expense-amount", "1850");
    clickCentre(waitUntilShown(w, "fixed-expense-save"));
    ASSERT_TRUE(until([&] { return findByName(w, "fixed-expense-form") == nullptr; }))
        << widgettest::labelTextOf(w, "snackbar-message");
  }
  ASSERT_EQ(onServer("SELECT COUNT(*) FROM fixed_expenses"), "1");
  EXPECT_EQ(onServer("SELECT category || '|' || description || '|' || amount || '|' || schedule_data || '|' || "
                     "(user_id = (SELECT id FROM users WHERE name = 'Jefe')) FROM fixed_expenses"),
            R"(Rent|Local|1850.0|{"daysOfMonth":[1]}|1)");

  // Made on 20 January. The terminal's generator asks the server, which books
  // every 1st of the month due by its own time (10 March), each once; the
  // terminal's clock decides nothing. The server's own run then finds nothing left.
  testing::execOn(server->database(), "UPDATE fixed_expenses SET created_at = " +
                                          std::to_string(localMoment(LocalDay{2026, 1, 20}, 9).secondsSinceEpoch()));
  const FixedExpense stored =
      *testing::runUntilComplete(server->database().fixedExpensesDao().getFixedExpenseById(
          onServer("SELECT id FROM fixed_expenses")));
  const DateTime serverToday = DateTime::fromMicroseconds(server->clock().nowMicroseconds());
  const std::vector<DateTime> due = pendingDueDates(stored, *tryParseSchedule(stored.scheduleData), serverToday);
  ASSERT_GE(due.size(), 1u);
  const std::string booked = std::to_string(due.size());
  auto ownGenerator = owner->container->read(fixedExpenseGeneratorProvider);
  EXPECT_EQ(testing::runUntilComplete(ownGenerator->run()), static_cast<int>(due.size()));
  EXPECT_EQ(testing::runUntilComplete(ownGenerator->run()), 0);
  auto serverGenerator = server->container().read(fixedExpenseGeneratorProvider);
  EXPECT_EQ(testing::runUntilComplete(serverGenerator->run()), 0);
  EXPECT_EQ(onServer("SELECT COUNT(*) || ' ' || SUM(amount) || ' ' || MIN(description) FROM expenses"),
            booked + " " + std::to_string(1850 * due.size()) + ".0 Local (recurrente)");
  EXPECT_EQ(onServer("SELECT last_generated_date FROM fixed_expenses"),
            std::to_string(due.back().secondsSinceEpoch()));
  EXPECT_TRUE(desktop->shown.empty()) << "the server's own run booked nothing to tell";
  {
    TestWindow window(1280, 860);
    ExpensesView view(*owner->container);
    window.show(view);
    ASSERT_TRUE(until([&] { return view.table() != nullptr && view.table()->model().items().size() == due.size(); }));
    widgettest::waitForLayout(window.window());
    widgettest::saveScreenshot(window.window(), "expenses_list.png");
  }

  // A category name already in use: the server refuses, the dialog stays with its input.
  {
    TestWindow window(1280, 860);
    ExpenseCategoriesView view(*owner->container);
    window.show(view);
    Gtk::Window& w = window.window();
    ASSERT_TRUE(until([&] { return widgettest::labelTextOf(view, "expense-categories-summary-expenses") == booked; }));
    clickCentre(waitUntilShown(view, "expense_categories_create"));
    widgettest::typeInto(w, "expense-category-form-name", "Rent");
    clickCentre(waitUntilShown(w, "expense-category-form-save"));
    ASSERT_TRUE(until([&] { return !SnackbarStack::shared().items().empty(); }));
    EXPECT_NE(findByName(w, "expense-category-form"), nullptr) << "the refused dialog stays open";
    EXPECT_EQ(onServer("SELECT COUNT(*) FROM expense_categories WHERE name = 'Rent'"), "1");
  }

  // A cashier may look at the fixed expense; saving an edit is refused by the server.
  cashier = terminal("cashier", "Caja", "caja-1", UserRole::cashier);
  {
    TestWindow window(1280, 900);
    FixedExpensesView view(*cashier->container);
    window.show(view);
    Gtk::Window& w = window.window();
    ASSERT_TRUE(until([&] { return view.table() != nullptr; }));
    clickCentre(waitUntilShown(view, "table-row-0"));
    waitUntilShown(w, "fixed-expense-form");
    widgettest::typeInto(w, "fixed-expense-description", "Local grande");
    clickCentre(waitUntilShown(w, "fixed-expense-save"));
    ASSERT_TRUE(until([&] { return snackbarSays("Rol sin permiso de edición de registros"); }))
        << widgettest::labelTextOf(w, "snackbar-message");
    EXPECT_NE(findByName(w, "fixed-expense-form"), nullptr) << "the refused form stays open";
    EXPECT_EQ(onServer("SELECT description FROM fixed_expenses"), "Local");
    EXPECT_EQ(testing::runUntilComplete(cashier->container->read(fixedExpenseGeneratorProvider)->run()), 0);
  }
  EXPECT_EQ(onServer("SELECT COUNT(*) FROM expenses"), booked);
}

}  // namespace
}  // namespace tarvex
