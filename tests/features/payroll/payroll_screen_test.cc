// SPDX-License-Identifier: MIT
// The payroll tab as the owner uses it over the demo café: an employee's
// settings set in the dialog, a run created from the suggested lines, a bonus
// added, confirmed, paid (one expense of the lines' total, to the employee),
// saved as a PDF read back with pdftotext; a manager sees no way to revert.
// Screenshots of the overview (before and after the payment), the employee
// page, the settings dialog, the new run, the run (draft and paid) and the
// saved document's first page.
#include <gtest/gtest.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>

#include <cstdio>
#include <filesystem>

#include "core/l10n/app_localizations.h"
#include "core/platform/file_chooser.h"
#include "core/platform/process_runner.h"
#include "core/providers/provider_container.h"
#include "core/utils/uuid.h"
#include "data/daos/users_dao.h"
#include "data/database/app_database.h"
#include "data/demo/demo_generator.h"
#include "data/enums/user_role.h"
#include "data/providers/auth_provider.h"
#include "data/providers/database_providers.h"
#include "features/common/theme/component_css.h"
#include "features/payroll/payroll_view.h"
#include "features/support/usable_wait.h"
#include "features/support/frame_wait.h"
#include "features/support/snackbar_test_clock.h"
#include "features/support/stopped_screen_clocks.h"
#include "features/support/widget_harness.h"
#include "printing/document_readers.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"
#include "support/steady_database.h"

namespace tarvex {
namespace {

using namespace std::chrono_literals;
using widgettest::clickCentre;
using widgettest::findAs;
using widgettest::findByName;
using widgettest::isShown;
using widgettest::runUntil;
using widgettest::TestWindow;

// Stands in for the system's file dialog: it keeps the requests it gets and answers saveFile at
// once with the path the test has set, so no dialog has to be operated.
class PayrollSaveDialog : public FileChooser {
 public:
  // Empty until a test sets it, and then saveFile answers without a path.
  std::optional<std::filesystem::path> answer;
  std::vector<SaveFileRequest> requests;
  Task<std::optional<std::filesystem::path>> openFile(OpenFileRequest) override {
    // Opening files plays no part here, so this answers with no path and keeps no record.
    return readyTask(std::optional<std::filesystem::path>());
  }
  Task<std::optional<std::filesystem::path>> saveFile(SaveFileRequest request) override {
    // The request is kept so that the suggested file name can be checked afterwards.
    requests.push_back(std::move(request));
    return readyTask(answer);
  }
};

// Builds a demo shop in a database file for each test, with an administrator signed in and one
// member of staff picked as the employee to pay. The helpers act on the widgets by name and read
// the outcome with SQL.
class PayrollScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setDefaultLocaleName("es");
    installAppTheme(ThemeBrightness::light);
    // Starts from the overrides that stop the screens' clocks; the database and the file chooser
    // are added to the same list, since the container takes its overrides when it is made.
    std::vector<Override> overrides = widgettest::stoppedScreenClocks();
    overrides.push_back(databaseProvider.overrideWithValue(database));
    overrides.push_back(fileChooserProvider.overrideWithValue(std::shared_ptr<FileChooser>(saver)));
    container = std::make_unique<ProviderContainer>(std::move(overrides));
    // The demo café brings its staff but no administrator: the owner set up
    // at the first start is there before it, as on a real device.
    const auto adminModules = defaultModules(UserRole::admin);
    // The id is kept because signing in below needs it. The administrator is made through the
    // container, which already works on the fixture's database.
    const std::string adminId = testing::runUntilComplete(container->read(usersDaoProvider)->createUser(
        UsersCompanion::insert("Ana", "owner-pass-1", {.role = UserRole::admin}),
        std::vector<TarvexModules>(adminModules.begin(), adminModules.end())));
    // The generator takes its present time from the database's own stamps, and it gets 180 seconds
    // here in place of the runner's default limit.
    testing::runUntilComplete(
        generateDemoShop(*database,
                         DemoRunOptions{.now = database->stamps().now(), .password = "demo-pass-1", .photos = {},
                                        .avatarFolder = {}},
                         false),
        180s);
    container->read(authProvider.notifier())
        ->setSignedInUser(UserViewModel{.id = adminId, .name = "Ana", .role = UserRole::admin});
    // Picks the first by name among the staff who are not administrators and have served a sale,
    // so the same data gives the same employee.
    const auto employee = testing::runUntilComplete(database->customSelect(
        "SELECT u.id, u.name FROM users u WHERE u.role <> 'admin' AND EXISTS "
        "(SELECT 1 FROM sales s WHERE s.served_by_user_id = u.id) ORDER BY u.name LIMIT 1"));
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with an empty
    // employeeId.
    ASSERT_FALSE(employee.empty()) << "the demo café has staff who served sales";
    employeeId = std::get<std::string>(employee.front().at(0));
    employeeName = std::get<std::string>(employee.front().at(1));
  }
  void TearDown() override {
    // Released before the database is closed, as the container holds it through its override.
    container.reset();
    testing::runUntilComplete(database->close());
    clearDefaultLocaleName();
  }

  // Reads one value as text. No row and a stored NULL both give an empty string, so callers that
  // need a row check that the result is not empty.
  std::string text(const std::string& sql) {
    const auto rows = testing::runUntilComplete(database->customSelect("SELECT CAST((" + sql + ") AS TEXT)"));
    if (rows.empty() || sqlite::isNull(rows.front().at(0))) return {};
    return std::get<std::string>(rows.front().at(0));
  }
  // Waits until the named widget can be used and then clicks it, so a press may directly follow
  // the step that brings up its target.
  void press(Gtk::Window& window, const std::string& name) { widgettest::clickWhenUsable(window, name); }
  // Replaces the text of a field: it waits until the entry exists and is shown, clears it and
  // types the value through the window, so the field's own input rules apply.
  void type(Gtk::Window& window, const std::string& name, const std::string& value) {
    Gtk::Entry* entry = nullptr;
    ASSERT_TRUE(runUntil([&] {
      // Looked up again on every poll, because the dialog may not have been built at the first
      // one.
      entry = findAs<Gtk::Entry>(window, name);
      return entry != nullptr && isShown(*entry);
    })) << name;
    entry->grab_focus();
    // Without this the typed text would join what the field already holds: after the refused "0",
    // typing 30 could leave "030".
    entry->set_text("");
    widgettest::typeText(window, value);
  }
  void shot(Gtk::Window& window, const std::string& file) {
    // The layout is awaited first, so the picture shows the state after the last action.
    widgettest::waitForLayout(window);
    widgettest::saveScreenshot(window, file);
  }

  // Declared before the database and destroyed after it, since the database file and the saved PDF
  // lie inside.
  testing::TemporaryFolder folder;
  std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>(
      testing::steadyDatabaseOptions((folder.path() / "cafe.sqlite").string()));
  // Kept under its concrete type so that the test can set the answer and read the requests, while
  // the container sees only a FileChooser.
  std::shared_ptr<PayrollSaveDialog> saver = std::make_shared<PayrollSaveDialog>();
  std::unique_ptr<ProviderContainer> container;
  std::string employeeId;
  std::string employeeName;
};

// Follows one run from the employee's settings to the booked expense and the PDF. Most steps press
// a button, wait for the page or the database to follow, and only then go on.
TEST_F(PayrollScreenTest, TheOwnerPaysARunFromTheSuggestionsAndAManagerCannotRevertIt) {
  widgettest::SnackbarTestClock snackbars;
  TestWindow window(1280, 860);
  PayrollView view(*container);
  window.show(view);
  Gtk::Window& win = window.window();
  // The employee's card carries the id in its name and appears once the overview has loaded.
  ASSERT_TRUE(runUntil([&] { return findByName(view, "payroll-employee-" + employeeId) != nullptr; }));
  EXPECT_EQ(widgettest::labelTextOf(view, "payroll-employee-status-" + employeeId), "Sin preparar");
  shot(win, "payroll_overview.png");

  // The employee's page, without settings yet; the settings set in the dialog.
  press(win, "payroll-open-" + employeeId);
  ASSERT_TRUE(runUntil([&] { return findByName(view, "payroll-employee-page") != nullptr; }));
  press(win, "payroll-employee-configure");
  // Being in the tree is not enough here: the field must also be shown before it can be typed
  // into.
  ASSERT_TRUE(runUntil([&] { return findByName(win, "payroll-settings-fixed") != nullptr && isShown(*findByName(win, "payroll-settings-fixed")); }));
  type(win, "payroll-settings-commission", "2a.5x");  // letters cannot be typed
  // The refused letters drop out one by one and the other characters stay, so "2a.5x" leaves
  // "2.5".
  EXPECT_EQ(findAs<Gtk::Entry>(win, "payroll-settings-commission")->get_text(), "2.5");
  type(win, "payroll-settings-fixed", "1500");
  type(win, "payroll-settings-rate", "12");
  // The number of days typed next belongs to this choice of period.
  findAs<Gtk::ComboBoxText>(win, "payroll-settings-period")->set_active_id("custom");
  type(win, "payroll-settings-custom-days", "0");
  ASSERT_TRUE(runUntil([&] { return widgettest::labelTextOf(win, "payroll-settings-custom-days-error") == "Debe ser mayor a 0"; }));
  shot(win, "payroll_settings_dialog.png");
  press(win, "payroll-settings-save");
  // Lets a save that should not happen run before the rows are counted. Waiting for a count of 0
  // would prove nothing, as it is 0 from the start.
  widgettest::pump();
  EXPECT_EQ(text("SELECT COUNT(*) FROM employee_payroll_config"), "0") << "a refused field saves nothing";
  type(win, "payroll-settings-custom-days", "30");
  press(win, "payroll-settings-save");
  ASSERT_TRUE(runUntil([&] { return findByName(win, "payroll-settings") == nullptr; }));
  // The settings are joined into one string by SQLite, which writes real numbers with a decimal
  // part: 1500 reads "1500.0" and 12 reads "12.0", while the whole number 30 stays as it is.
  EXPECT_EQ(text("SELECT pay_period || ' ' || custom_days || ' ' || fixed_amount || ' ' || commission_percent || ' ' || "
                 "hourly_rate || ' ' || active FROM employee_payroll_config WHERE user_id = '" + employeeId + "'"),
            "custom 30 1500.0 2.5 12.0 1");
  ASSERT_TRUE(runUntil([&] { return widgettest::labelTextOf(view, "payroll-settings-summary-fixed") == "$1,500.00"; }));
  shot(win, "payroll_employee_page.png");

  // A new run from the suggestions.
  press(win, "payroll-employee-create");
  // The total stays empty until there is something to show, so a text in it tells that the page is
  // ready for the picture and the press.
  ASSERT_TRUE(runUntil([&] { return !widgettest::labelTextOf(view, "payroll-new-run-total").empty(); }));
  shot(win, "payroll_new_run.png");
  press(win, "payroll-new-run-create");
  // Both conditions count: the run's page must be there and the page it was made on must have
  // gone.
  ASSERT_TRUE(runUntil([&] { return findByName(view, "payroll-run-page") != nullptr &&
                                    findByName(view, "payroll-new-run-page") == nullptr; }));
  // The employee has just this one run, so the user id is enough to find it.
  const std::string runId = text("SELECT id FROM payroll_runs WHERE user_id = '" + employeeId + "'");
  ASSERT_FALSE(runId.empty());
  EXPECT_EQ(text("SELECT status FROM payroll_runs WHERE id = '" + runId + "'"), "draft");
  // A smallest value of 1 means that no line was added by hand. It also shows that there is a line
  // at all, since MIN over no rows is NULL and would read as an empty string.
  EXPECT_EQ(text("SELECT MIN(suggested) FROM payroll_items WHERE run_id = '" + runId + "'"), "1");

  // A bonus added by hand.
  press(win, "payroll-run-add-line");
  ASSERT_TRUE(runUntil([&] { return findByName(win, "payroll-line-concept") != nullptr; }));
  findAs<Gtk::ComboBoxText>(win, "payroll-line-concept")->set_active_id("bonus");
  type(win, "payroll-line-amount", "0");
  press(win, "payroll-line-add");
  // An amount of 0 is refused with a message, and the dialog stays open for the corrected one.
  ASSERT_TRUE(runUntil([&] { return widgettest::countVisibleLabels(win, "El monto debe ser mayor a 0") > 0; }));
  type(win, "payroll-line-amount", "120.5");
  press(win, "payroll-line-add");
  // The amount can be compared for equality in SQL because 120.5 has an exact binary form.
  ASSERT_TRUE(runUntil([&] {
    return text("SELECT COUNT(*) FROM payroll_items WHERE run_id = '" + runId + "' AND concept = 'bonus' AND amount = 120.5") == "1";
  }));
  shot(win, "payroll_run_draft.png");

  // Confirmed, then paid: one expense of the lines' total to the employee.
  press(win, "payroll-run-confirm");
  // The stored status is awaited before the next press, because paying starts from a confirmed
  // run.
  ASSERT_TRUE(runUntil([&] { return text("SELECT status FROM payroll_runs WHERE id = '" + runId + "'") == "confirmed"; }));
  press(win, "payroll-run-pay");
  // The first press only asks; the payment is made by this second button.
  press(win, "payroll-run-pay-confirm");
  ASSERT_TRUE(runUntil([&] { return text("SELECT status FROM payroll_runs WHERE id = '" + runId + "'") == "paid"; }));
  // Summed after the payment, with the bonus of 120.5 included.
  const std::string total = text("SELECT SUM(amount) FROM payroll_items WHERE run_id = '" + runId + "'");
  // The join follows the run's link to its expense, so an unrelated expense cannot match. Both
  // amounts are turned into text by SQLite and are therefore written alike.
  EXPECT_EQ(text("SELECT e.amount || ' ' || e.category || ' ' || e.paid_to_user_id FROM expenses e JOIN payroll_runs r "
                 "ON r.generated_expense_id = e.id WHERE r.id = '" + runId + "'"),
            total + " Payroll " + employeeId);
  // The section to revert is there for the administrator. This makes its absence for the manager
  // further down meaningful.
  ASSERT_TRUE(runUntil([&] { return findByName(view, "payroll-revert-section") != nullptr; }));
  EXPECT_EQ(findByName(view, "payroll-run-add-line"), nullptr) << "a paid run's lines are locked";
  shot(win, "payroll_run_paid.png");

  // The document, read back.
  saver->answer = folder.path() / "nomina.pdf";
  // The answer has to be set before this press, because the chooser replies at once with the path
  // it holds.
  press(win, "payroll-run-pdf");
  ASSERT_TRUE(runUntil([&] { return std::filesystem::exists(folder.path() / "nomina.pdf"); }));
  ASSERT_EQ(saver->requests.size(), 1u);
  // Only the beginning of the name is fixed here, with the short form of the run's id; what
  // follows the underscore is left open.
  EXPECT_EQ(saver->requests[0].suggestedName.rfind("nomina_" + shortIdText(runId) + "_", 0), 0u);
  testing::DocumentReader reader;
  const std::string pdf = reader.pdfText(testing::readFileBytes(folder.path() / "nomina.pdf"));
  // The text is taken out of the PDF, so these checks cover what a reader finds in it, not the
  // values passed to the printing code.
  EXPECT_NE(pdf.find("Nómina - " + employeeName), std::string::npos) << pdf;
  EXPECT_NE(pdf.find("Bono"), std::string::npos) << pdf;
  EXPECT_NE(pdf.find("120.50"), std::string::npos) << pdf;
  char booked[32];
  // The total from SQL may have fewer decimals than the printed one: 120.5, for instance, has to
  // be searched as 120.50.
  std::snprintf(booked, sizeof booked, "%.2f", std::stod(total));
  EXPECT_NE(pdf.find(booked), std::string::npos) << "the document's total is the booked expense\n" << pdf;
  // The document as the employee receives it, drawn by poppler.
  SystemProcessRunner runner;
  // With -singlefile pdftoppm writes one page and adds only .png to the given name, without a page
  // number. That is the file looked for below.
  const ProcessResult drawn = testing::runUntilComplete(
      runner.run("pdftoppm", {"-png", "-r", "60", "-singlefile", (folder.path() / "nomina.pdf").string(),
                              std::string(TARVEX_SCREENSHOT_DIR) + "/payroll_document"}),
      std::chrono::seconds(60));
  EXPECT_EQ(drawn.exitCode, 0) << drawn.standardError;
  EXPECT_TRUE(std::filesystem::exists(std::string(TARVEX_SCREENSHOT_DIR) + "/payroll_document.png"));

  // A manager sees the paid run without the revert section.
  container->read(authProvider.notifier())
      ->setSignedInUser(UserViewModel{.id = employeeId, .name = employeeName, .role = UserRole::manager});
  // The same view stays open while the signed-in user changes, so the page has to react to the new
  // role by itself.
  ASSERT_TRUE(runUntil([&] { return findByName(view, "payroll-revert-section") == nullptr; }));
  // The help is still there, which shows that only the section went and not the whole page.
  EXPECT_NE(findByName(view, "payroll-run-help"), nullptr);
  EXPECT_EQ(text("SELECT status FROM payroll_runs WHERE id = '" + runId + "'"), "paid");

  // Back to the overview: the employee's card follows.
  press(win, "payroll-back");
  // Two steps back lead from the run to the overview, so the page where the run was created is not
  // a stop on the way.
  press(win, "payroll-back");
  // The card read "Sin preparar" at the start of the test; it now follows the paid run.
  ASSERT_TRUE(runUntil([&] { return widgettest::labelTextOf(view, "payroll-employee-status-" + employeeId) == "Pagado"; }));
  shot(win, "payroll_overview_paid.png");
}

}  // namespace
}  // namespace tarvex
