// SPDX-License-Identifier: MIT
// The audit log as an owner reads it, in a real window over a real database:
// the figures and summaries of what was recorded, a search that follows each
// keystroke, a user chosen from the list, the export of what is shown with
// the filter line as its subtitle, and the filter kept when the screen
// comes back.
#include <gtest/gtest.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>
#include <gtkmm/scrolledwindow.h>

#include <filesystem>

#include "core/l10n/app_localizations.h"
#include "core/platform/file_chooser.h"
#include "core/providers/provider_container.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "features/audit_log/audit_log_view.h"
#include "features/common/table/sortable_data_table.h"
#include "features/common/theme/component_css.h"
#include "features/support/frame_wait.h"
#include "features/support/snackbar_test_clock.h"
#include "features/support/widget_harness.h"
#include "presentation/audit_log/audit_log_filter.h"
#include "presentation/audit_log/audit_log_summary.h"
#include "presentation/filters/report_date_range.h"
#include "printing/document_readers.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"
#include "support/steady_database.h"

namespace tarvex {
namespace {

using widgettest::clickCentre;
using widgettest::findByName;
using widgettest::runUntil;
using widgettest::waitUntilShown;

// The save dialog answers with one place each time.
class AuditSaver : public FileChooser {
 public:
  // Filled in by the fixture; the test reads the exported file from the same path.
  std::filesystem::path place;
  // Answers as a dialog closed without a choice.
  Task<std::optional<std::filesystem::path>> openFile(OpenFileRequest) override {
    return readyTask(std::optional<std::filesystem::path>());
  }
  // The request's suggested name plays no part: the answer is ready at once, so the export runs on
  // without a dialog.
  Task<std::optional<std::filesystem::path>> saveFile(SaveFileRequest) override {
    return readyTask(std::optional<std::filesystem::path>(place));
  }
};

// Gives the tests two users, an empty log and a container in which the database and the file
// dialog are replaced. Entries are written straight into the table, which lets a test choose their
// time, user and role.
class AuditLogScreenTest : public ::testing::Test {
 protected:
  AuditLogScreenTest() {
    setDefaultLocaleName("en");
    installAppTheme(ThemeBrightness::light);
    // The saver and the folder are made by their member initialisers, so both exist before this
    // body runs.
    saver->place = folder.path() / "auditoria.pdf";
    container = std::make_unique<ProviderContainer>(std::vector<Override>{
        databaseProvider.overrideWithValue(database),
        fileChooserProvider.overrideWithValue(std::shared_ptr<FileChooser>(saver))});
    // The log's entries refer to these ids, and the user filter is later set by id as well.
    user("ana", "Ana");
    user("bruno", "Bruno");
  }
  ~AuditLogScreenTest() override {
    // Released before the database is closed, since its providers were given that database.
    container.reset();
    testing::runUntilComplete(database->close());
    clearDefaultLocaleName();
  }
  void user(const std::string& id, const std::string& name) {
    testing::runUntilComplete(database->customUpdate(
        "INSERT INTO users (id, name, password, role) VALUES (?, ?, 'pbkdf2:x', 'admin')", {id, name}, {"users"}));
  }
  // Writes one log entry. The time is in whole seconds since the epoch, not in the microseconds
  // that DateTime can also give; the role is "admin" unless a cashier is wanted.
  void entry(const std::string& id, const std::string& action, const std::string& type, const std::string& details,
             const std::string& userId, std::int64_t at, const char* role = "admin") {
    testing::runUntilComplete(database->customUpdate(
        "INSERT INTO audit_logs (id, action, entity_type, details, user_id, user_role, created_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)",
        {id, action, type, details, userId, std::string(role), at}, {"audit_logs"}));
  }
  // Counts the rows the table shows now. The view may have no table yet, which counts as 0, so
  // that the waits can poll from the start.
  std::size_t rows(AuditLogView& view) { return view.table() == nullptr ? 0 : view.table()->model().items().size(); }

  // Comes before the database, whose file lies in it, and is therefore removed after the database
  // object is gone.
  testing::TemporaryFolder folder;
  std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>(
      testing::steadyDatabaseOptions((folder.path() / "audit.sqlite").string()));
  std::shared_ptr<AuditSaver> saver = std::make_shared<AuditSaver>();
  std::unique_ptr<ProviderContainer> container;
  widgettest::SnackbarTestClock snackbars;
};

// The entries' times are fixed: the screenshots show the same dates on every run.
constexpr std::int64_t kEntriesTime = 1767268800;

TEST_F(AuditLogScreenTest, TheOwnerSearchesChoosesAUserAndExportsWhatIsShown) {
  const std::int64_t t = kEntriesTime;
  // Six entries of six different actions, one second apart so that "newest first" has a single
  // right order. Four belong to ana and two to bruno, and the counts expected below follow from
  // that.
  entry("tax", "create", "tax", "IVA", "ana", t);
  entry("customer", "update", "customer", "Luis", "ana", t + 1);
  entry("area", "delete", "area", "Barra", "ana", t + 2);
  entry("sale", "sale", "sale", "Total: 12.50 - Método: Efectivo", "bruno", t + 3, "cashier");
  entry("refund", "return_", "saleReturn", "Total: 5.00", "bruno", t + 4, "cashier");
  entry("signin", "login", "auth", "", "ana", t + 5);

  widgettest::TestWindow window(1280, 860);
  auto view = std::make_unique<AuditLogView>(*container);
  window.show(*view);
  Gtk::Window& w = window.window();
  ASSERT_TRUE(runUntil([&] { return rows(*view) == 6; }));
  // The first tile counts all six entries, the next five show one each.
  EXPECT_EQ(widgettest::labelTextOf(*findByName(w, "audit-log-kpi-1"), "kpi-tile-value"), "6");
  for (int tile = 2; tile <= 6; ++tile)
    EXPECT_EQ(widgettest::labelTextOf(*findByName(w, "audit-log-kpi-" + std::to_string(tile)), "kpi-tile-value"), "1")
        << tile;
  const auto& items = view->table()->model().items();
  EXPECT_EQ(items.front().id, "signin") << "newest first";
  std::vector<std::string> summaries;
  for (const AuditLog& item : items) summaries.push_back(auditLogSummary(item));
  // The amounts come out of the details text: "Total: 12.50 - Método: Efectivo" becomes "Venta:
  // 12.50", with the payment method dropped.
  EXPECT_EQ(summaries, (std::vector<std::string>{"Sign-in", "Return: 5.00", "Venta: 12.50", "Area deleted: Barra",
                                                  "Cliente actualizado: Luis", "Impuesto creado: IVA"}));
  widgettest::waitForLayout(w);
  widgettest::saveScreenshot(w, "audit_log.png");

  // The extra filters: every keystroke narrows the list.
  clickCentre(waitUntilShown(w, "audit-log-filter-toggle"));
  auto* search = dynamic_cast<Gtk::Entry*>(&waitUntilShown(w, "audit-log-search"));
  search->grab_focus();
  // Typed key by key rather than set, to go through the same path as a user. "sal" matches the
  // entity types sale and saleReturn.
  widgettest::typeText(w, "sal");
  ASSERT_TRUE(runUntil([&] { return rows(*view) == 2; })) << "entity type sale and saleReturn";
  // After the "e" both types still match; the "R" leaves saleReturn alone.
  widgettest::typeText(w, "eR");
  ASSERT_TRUE(runUntil([&] { return rows(*view) == 1; }));
  // Emptied before the user is chosen, so that the filter count below is 1 for the user alone.
  search->set_text("");
  ASSERT_TRUE(runUntil([&] { return rows(*view) == 6; }));

  auto* users = dynamic_cast<Gtk::ComboBoxText*>(&waitUntilShown(w, "audit-log-user"));
  users->set_active_id("bruno");
  ASSERT_TRUE(runUntil([&] { return rows(*view) == 2; }));
  EXPECT_EQ(widgettest::labelTextOf(w, "audit-log-filter-count"), "1");
  widgettest::waitForLayout(w);
  widgettest::saveScreenshot(w, "audit_log_filtered.png");

  clickCentre(*findByName(*view->table(), "table-export"));
  Gtk::Widget* pdf = nullptr;
  // The menu entry may sit in the view's own window or in a popup window of its own, so all
  // toplevels are searched, and it must be shown before it is clicked.
  ASSERT_TRUE(runUntil([&] {
    pdf = findByName(w, "table-export-pdf");
    if (pdf == nullptr)
      for (Gtk::Window* popup : Gtk::Window::list_toplevels())
        if ((pdf = findByName(*popup, "table-export-pdf")) != nullptr) break;
    return pdf != nullptr && widgettest::isShown(*pdf);
  }));
  widgettest::waitForLayout(w);
  clickCentre(*pdf);
  // The file can be there before it is complete, so its existence is not enough to read it.
  ASSERT_TRUE(runUntil([&] { return std::filesystem::exists(saver->place) && std::filesystem::file_size(saver->place) > 0; }));
  // The export has ended when its progress sign is hidden; the file is read after that.
  ASSERT_TRUE(runUntil([&] { return !findByName(*view->table(), "table-export-progress")->get_visible(); }));
  testing::DocumentReader reader;
  const std::string text = reader.pdfText(testing::readFileBytes(saver->place));
  // The subtitle names the chosen user, and the rows are those of that user: ana's tax entry must
  // be missing.
  EXPECT_NE(text.find("Usuario: Bruno"), std::string::npos) << text;
  EXPECT_NE(text.find("Return: 5.00"), std::string::npos) << text;
  EXPECT_EQ(text.find("Impuesto creado"), std::string::npos) << "only the rows shown";

  // Leaving and coming back: the filter stays, the field starts empty.
  container->read(auditLogFilterProvider.notifier())->setSearchQuery("Total");
  // The old view is destroyed before the new one is built, so the filter can survive nowhere but
  // in the container.
  view.reset();
  view = std::make_unique<AuditLogView>(*container);
  window.show(*view);
  // The user filter is still bruno and "Total" stands in the details of both of his entries.
  ASSERT_TRUE(runUntil([&] { return rows(*view) == 2; }));
  // The field does not show the kept query; the count of 2, for user and search, is what tells of
  // it.
  EXPECT_EQ(dynamic_cast<Gtk::Entry*>(findByName(w, "audit-log-search"))->get_text(), "");
  EXPECT_EQ(widgettest::labelTextOf(w, "audit-log-filter-count"), "2") << "the search still counts";
  clickCentre(waitUntilShown(w, "audit-log-filter-toggle"));
  // Inside the program: at the button's place the display's pointer finds
  // the window itself (the sliding panel's place is not yet understood).
  widgettest::clickCentre(waitUntilShown(w, "audit-log-clear-filters"));
  ASSERT_TRUE(runUntil([&] { return rows(*view) == 6; }));
  // Clearing must bring the filter back to its default state in full, not just bring the rows
  // back.
  EXPECT_EQ(container->read(auditLogFilterProvider), AuditLogSearch{});

  // Today's preset ends with the day, not when it was chosen: what is
  // recorded afterwards still shows, the earlier days' entries do not.
  if (Gtk::Widget* today = findByName(w, "filters-preset-today"); today != nullptr && widgettest::isShown(*today)) {
    clickCentre(*today);
  } else {  // the compact bar: its menu hands over the same range
    // Sets the range that the preset stands for directly in the filter, so both branches lead to
    // the same check.
    const ReportDateRange range = reportDatePresetRange(ReportDatePreset::today, DateTime::now());
    container->read(auditLogFilterProvider.notifier())->setRange(range.start, range.end);
  }
  ASSERT_TRUE(runUntil([&] { return container->read(auditLogFilterProvider).startDate.has_value(); }));
  // One second ahead of now: a range that ended at the moment of the choice would leave this entry
  // out.
  entry("later", "create", "customer", "Eva", "ana", DateTime::now().secondsSinceEpoch() + 1);
  // The fixed entries lie on an earlier day, so the new one is the sole row left.
  ASSERT_TRUE(runUntil([&] { return rows(*view) == 1; }));
  EXPECT_EQ(view->table()->model().items().front().id, "later");
}

TEST_F(AuditLogScreenTest, TheDetailsStayInViewWhereAWindowOf1280LeavesTheLog) {
  // Real ids (36 characters) and the longest words: an administrator's
  // entries with a long summary.
  const std::int64_t t = kEntriesTime;
  entry("3f2b9c1e-7a4d-4e8b-9c2f-1d5e6a7b8c9d", "update", "customer", "Luisa Fernanda de la Concepción", "ana", t);
  entry("a1b2c3d4-e5f6-4a7b-8c9d-0e1f2a3b4c5d", "sale", "sale", "Total: 1234.50 - Método: Transferencia", "bruno",
        t + 1, "cashier");
  entry("0f9e8d7c-6b5a-4c3d-2e1f-0a9b8c7d6e5f", "delete", "product", "Hamburguesa doble con queso", "ana", t + 2);

  // 1280 less the main menu (224) and the reports menu (257): the log's room.
  widgettest::TestWindow window(800, 700);
  auto view = std::make_unique<AuditLogView>(*container);
  window.show(*view);
  Gtk::Window& w = window.window();
  ASSERT_TRUE(runUntil([&] { return rows(*view) == 3; }));
  waitUntilShown(w, "table-row-0");
  widgettest::waitForLayout(w);
  const std::vector<double>& widths = view->table()->displayedWidths();
  // Asserted, because a width is read by index further down.
  ASSERT_EQ(widths.size(), 6u);
  EXPECT_EQ(widgettest::labelTextOf(*view->table(), "table-header-label-5"), "Details");
  auto* sideways = dynamic_cast<Gtk::ScrolledWindow*>(findByName(*view->table(), "table-hscroll"));
  ASSERT_NE(sideways, nullptr);
  const Glib::RefPtr<Gtk::Adjustment> across = sideways->get_hadjustment();
  // The adjustment's upper end is the width of the content and its page size the visible part;
  // content no wider than that leaves nothing to scroll.
  EXPECT_LE(across->get_upper(), across->get_page_size()) << "the log scrolls sideways";
  Gtk::Widget& details = waitUntilShown(*view->table(), "table-header-label-5");
  int right = 0;
  int top = 0;
  // Carries the header's right edge, its own width at x, into the coordinates of the scrolled
  // window. The call fails when the two share no common window, hence the ASSERT.
  ASSERT_TRUE(details.translate_coordinates(*sideways, details.get_allocated_width(), 0, right, top));
  EXPECT_LE(right, sideways->get_allocated_width()) << "\"Details\" is cut";
  // Adds up the room the columns take beside the export button: the reserve, then a width and a
  // gap per column. The gap after the last column is taken off again in the check, so six columns
  // count five gaps.
  double columnsEnd = TableMetrics::exportReserve;
  for (double width : widths) columnsEnd += width + TableMetrics::columnGap;
  EXPECT_LE(columnsEnd - TableMetrics::columnGap, view->table()->get_allocated_width())
      << "the export button lies over the details";
  // The real ids have 36 characters and would push the details out if their column grew to fit
  // them.
  EXPECT_LE(widths[1], 200) << "the id column";
  widgettest::saveScreenshot(w, "audit_log_beside_menus.png");
}

TEST_F(AuditLogScreenTest, AnEmptyLogShowsItsPlaceholder) {
  widgettest::TestWindow window(800, 700);
  AuditLogView view(*container);
  window.show(view);
  // The placeholder may not exist yet or may exist while hidden, so the wait asks for both, and
  // looks it up afresh on each round.
  ASSERT_TRUE(runUntil([&] { return findByName(view, "audit-log-content-empty") != nullptr && widgettest::isShown(*findByName(view, "audit-log-content-empty")); }));
  EXPECT_EQ(widgettest::labelTextOf(view, "empty-state-title"), "No audit records");
}

}  // namespace
}  // namespace tarvex
