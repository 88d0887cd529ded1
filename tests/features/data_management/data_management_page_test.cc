// SPDX-License-Identifier: MIT
// The data management screen in a real window over a real database file: its
// layout by width, and exports through a scripted save dialog.
#include "features/data_management/data_management_page.h"

#include <gtest/gtest.h>
#include <gtkmm/label.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/l10n/app_localizations.h"
#include "core/platform/file_chooser.h"
#include "core/platform/file_sharer.h"
#include "core/platform/platform_errors.h"
#include "core/providers/provider_container.h"
#include "data/daos/audit_logs_dao.h"
#include "data/database/app_database.h"
#include "data/providers/auth_provider.h"
#include "data/providers/database_providers.h"
#include "data/session/database_session.h"
#include "features/common/theme/component_css.h"
#include "features/support/frame_wait.h"
#include "features/support/snackbar_test_clock.h"
#include "features/support/widget_harness.h"
#include "printing/document_readers.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"
#include "support/steady_database.h"

namespace tarvex {
namespace {

namespace fs = std::filesystem;
using widgettest::clickCentre;
using widgettest::findByName;
using widgettest::runUntil;
using widgettest::TestWindow;

// A save dialog that answers from a list: a place, a cancel (none) or a
// failure (the path "fail").
class DataExportSaver : public FileChooser {
 public:
  // Answers are used from the front, one for each save asked for, while suggested keeps the file
  // name the page proposed each time.
  std::vector<std::optional<fs::path>> answers;
  std::vector<std::string> suggested;
  Task<std::optional<fs::path>> openFile(OpenFileRequest) override { return readyTask(std::optional<fs::path>()); }
  // With no answer left it acts as a cancel, so an unplanned extra save writes no file.
  Task<std::optional<fs::path>> saveFile(SaveFileRequest request) override {
    suggested.push_back(request.suggestedName);
    std::optional<fs::path> answer = answers.empty() ? std::nullopt : answers.front();
    // The answer is taken off before the failure is returned too, because exportTile waits for the
    // list to be empty.
    if (!answers.empty()) answers.erase(answers.begin());
    // The error travels inside the returned task and is not thrown from this call, so the page
    // meets it where it awaits the dialog.
    if (answer && *answer == "fail")
      return failedTask<std::optional<fs::path>>(std::make_exception_ptr(std::runtime_error("disk full")));
    return readyTask(answer);
  }
};

// A desktop with no file manager: no folder can be shown.
class NoFileManager : public FileSharer {
 public:
  Task<void> shareFile(fs::path) override {
    return failedTask<void>(std::make_exception_ptr(PlatformError("share", "unavailable", "no file manager")));
  }
};

// Counts the visible labels whose whole text equals the given one. A hidden widget ends the search
// below it, so a label inside a hidden parent does not count. A result of 1 shows that a notice
// appears exactly once.
int shownLabelsReading(Gtk::Widget& root, const std::string& text) {
  if (!root.get_visible()) return 0;
  int count = 0;
  if (auto* label = dynamic_cast<Gtk::Label*>(&root); label != nullptr && label->get_text() == text) ++count;
  for (Gtk::Widget* child : widgettest::childrenOf(root)) count += shownLabelsReading(*child, text);
  return count;
}

// Each test gets a new database file, a scripted save dialog and a signed-in administrator. The
// tests change the database directly and then look at the page, the written file and the recorded
// exports.
class DataManagementPageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The language is set before a page is built, so its labels and the texts the tests take from
    // currentL10n() agree.
    setDefaultLocaleName("es");
    installAppTheme(ThemeBrightness::light);
    // The container uses the fixture's own database and save dialog, so what a test inserts is
    // what the page exports, and no real dialog opens.
    container = std::make_unique<ProviderContainer>(
        std::vector<Override>{databaseProvider.overrideWithValue(database),
                              fileChooserProvider.overrideWithValue(std::shared_ptr<FileChooser>(saver))});
    container->read(authProvider.notifier())
        ->setSignedInUser(UserViewModel{.id = "admin-id", .name = "admin", .role = UserRole::admin});
  }
  void TearDown() override {
    // The providers go first, so they no longer use the database when it is closed. The close is
    // run to its end on the main loop before the next test starts.
    container.reset();
    testing::runUntilComplete(database->close());
    clearDefaultLocaleName();
  }

  void exec(std::string sql) {
    // The statement is moved into the lambda because the session may run it after this function's
    // own argument would be out of reach. The call returns once it has finished.
    testing::runUntilComplete(
        database->run({}, [sql = std::move(sql)](DatabaseSession& session) { return session.execute(sql); }));
  }
  std::vector<AuditLog> exportEntries() {
    std::vector<AuditLog> entries;
    // Only exports are kept, so entries about other actions cannot disturb the counts. The limit
    // of 1000 is far above what a test writes.
    for (const AuditLog& entry : testing::runUntilComplete(database->auditLogsDao().getAllLogs(1000)))
      if (entry.action == AuditAction::exportData) entries.push_back(entry);
    return entries;
  }
  // Presses the tile's button and waits until its export has ended.
  void exportTile(DataManagementPage& page, const std::string& button, const std::string& tile) {
    clickCentre(*findByName(page, button));
    // Both conditions are needed: isExporting is also false before the click has been handled, and
    // the used-up answer shows that the dialog was reached. Callers must therefore put an answer
    // in the list first, or the wait ends at once.
    ASSERT_TRUE(runUntil([&] { return !page.isExporting(tile) && saver->answers.empty(); })) << button;
    widgettest::pump();
  }

  // The folder is declared before the database whose file it holds, so it is destroyed after it.
  testing::TemporaryFolder folder;
  std::shared_ptr<AppDatabase> database = std::make_shared<AppDatabase>(
      testing::steadyDatabaseOptions((folder.path() / "my_database.sqlite").string()));
  std::shared_ptr<DataExportSaver> saver = std::make_shared<DataExportSaver>();
  std::unique_ptr<ProviderContainer> container;
  // The notices stay until read: on a busy machine the system clock could end them first.
  widgettest::SnackbarTestClock snackbarClock;
};

TEST_F(DataManagementPageTest, TwoColumnsFrom1024OneBelowAndEveryTileOffersBothFormats) {
  struct Case {
    int width;
    int columns;
  };
  // 1024 and 1023 lie on both sides of the limit, and 1280 and 700 well within each layout. Each
  // case builds its own window and page.
  for (const Case c : {Case{1280, 2}, Case{1024, 2}, Case{1023, 1}, Case{700, 1}}) {
    TestWindow window(c.width, 900);
    DataManagementPage page(*container);
    window.show(page);
    // The page can choose its columns only once it has been given a width, so the number is waited
    // for before positions are read.
    ASSERT_TRUE(runUntil([&] { return page.columns() == c.columns; })) << c.width;
    widgettest::waitForLayout(window.window());
    Gtk::Widget* inventory = findByName(page, "data-management-section-inventory");
    Gtk::Widget* reports = findByName(page, "data-management-section-reports");
    ASSERT_NE(inventory, nullptr);
    ASSERT_NE(reports, nullptr);
    if (c.columns == 2) {
      // Side by side means the same top edge with the inventory to the left. In one column it is
      // the reverse: the same left edge with the inventory above.
      EXPECT_LT(inventory->get_allocation().get_x(), reports->get_allocation().get_x()) << c.width;
      EXPECT_EQ(inventory->get_allocation().get_y(), reports->get_allocation().get_y()) << c.width;
    } else {
      EXPECT_EQ(inventory->get_allocation().get_x(), reports->get_allocation().get_x()) << c.width;
      EXPECT_LT(inventory->get_allocation().get_y(), reports->get_allocation().get_y()) << c.width;
    }
    if (c.width == 1280) {
      // Four tiles stand for the rest, at one width only. The button names are put together from
      // tile and format, as in data-export-products-csv.
      for (const char* tile : {"products", "audit_logs", "comandas", "exchange_rates"}) {
        EXPECT_NE(findByName(page, std::string("data-export-") + tile + "-csv"), nullptr) << tile;
        EXPECT_NE(findByName(page, std::string("data-export-") + tile + "-xlsx"), nullptr) << tile;
      }
      widgettest::saveScreenshot(window.window(), "data_management.png");
    }
  }
}

TEST_F(DataManagementPageTest, AnXlsxExportWritesTheTableAsItIsNowACancelSaysNothingAFailureSaysSo) {
  // The id is the one SetUp signs in with, so the user of the session also exists in the table.
  exec("INSERT INTO users (id, name, password, role) VALUES ('admin-id', 'admin', 'pbkdf2:x', 'admin')");
  exec(
      "INSERT INTO products (id, name, unitary_price_buy, unitary_price_sell, stock, stock_min) "
      "VALUES ('p1', 'Café', 1.5, 2.25, 3, 1)");
  TestWindow window(1280, 900);
  DataManagementPage page(*container);
  window.show(page);
  widgettest::waitForLayout(window.window());
  // The expected notices come from the translations, so a change of wording does not break the
  // test.
  const std::string done = currentL10n()->sTitleExportadosCorrectamente("Productos");
  const std::string failed = currentL10n()->sErrorExportandoTitle("Productos");

  // Cancelled: nothing written, nothing shown, nothing recorded.
  saver->answers = {std::nullopt};
  exportTile(page, "data-export-products-xlsx", "products");
  // This shows that the dialog was really asked for; without it, a button that did nothing would
  // pass the checks below as well.
  ASSERT_EQ(saver->suggested.size(), 1u);
  // rfind with position 0 tests only whether the name starts with this prefix; what follows it is
  // left open.
  EXPECT_EQ(saver->suggested[0].rfind("productos_", 0), 0u) << saver->suggested[0];
  EXPECT_TRUE(window.overlay().layers().empty()) << "a cancelled save shows nothing";
  EXPECT_TRUE(exportEntries().empty()) << "a cancelled save records nothing";

  // Saved: the workbook holds the table, the user is told, the export recorded.
  saver->answers = {folder.path() / "productos.xlsx"};
  exportTile(page, "data-export-products-xlsx", "products");
  ASSERT_TRUE(runUntil([&] { return shownLabelsReading(window.window(), done) == 1; }));
  ASSERT_TRUE(fs::exists(folder.path() / "productos.xlsx"));
  testing::DocumentReader reader;
  const auto book = reader.xlsxCells(testing::readFileBytes(folder.path() / "productos.xlsx"));
  EXPECT_EQ(book["sheets"], nlohmann::json::array({"Productos"}));
  // One row of headings and one product. Column 4 below is the selling price, and comparing it
  // with 2.25 fails if the cell holds text.
  ASSERT_EQ(book["rows"].size(), 2u);
  EXPECT_EQ(book["rows"][0][0]["value"], "ID");
  EXPECT_EQ(book["rows"][1][1]["value"], "Café");
  EXPECT_EQ(book["rows"][1][4]["value"], 2.25) << "prices are numbers";
  const std::vector<AuditLog> entries = exportEntries();
  // The cancelled save before left no entry, so the only one comes from this export.
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].entityType, "products");

  // Changed since: the next export has the new value.
  exec("UPDATE products SET name = 'Café con leche' WHERE id = 'p1'");
  // A second file name makes sure the check reads the new workbook and not the one saved before.
  saver->answers = {folder.path() / "productos2.xlsx"};
  exportTile(page, "data-export-products-xlsx", "products");
  const auto again = reader.xlsxCells(testing::readFileBytes(folder.path() / "productos2.xlsx"));
  EXPECT_EQ(again["rows"][1][1]["value"], "Café con leche");

  // A save that fails: the error notice, and no entry.
  saver->answers = {fs::path("fail")};
  exportTile(page, "data-export-products-csv", "products");
  EXPECT_TRUE(runUntil([&] { return shownLabelsReading(window.window(), failed) == 1; }));
  // The two entries belong to the two workbooks saved above; neither the cancel nor this failure
  // added one.
  EXPECT_EQ(exportEntries().size(), 2u);
  EXPECT_TRUE(findByName(page, "data-export-products-csv")->get_sensitive()) << "the tile is ready again";
}

TEST_F(DataManagementPageTest, WhenNoFileManagerShowsTheFolderTheUserIsToldWhereTheFileIs) {
  exec("INSERT INTO users (id, name, password, role) VALUES ('admin-id', 'admin', 'pbkdf2:x', 'admin')");
  // Replaces the container from SetUp by one whose file sharer fails. The database stays the same,
  // but the sign-in belongs to the container and has to be repeated.
  container = std::make_unique<ProviderContainer>(
      std::vector<Override>{databaseProvider.overrideWithValue(database),
                            fileChooserProvider.overrideWithValue(std::shared_ptr<FileChooser>(saver)),
                            fileSharerProvider.overrideWithValue(std::shared_ptr<FileSharer>(std::make_shared<NoFileManager>()))});
  container->read(authProvider.notifier())
      ->setSignedInUser(UserViewModel{.id = "admin-id", .name = "admin", .role = UserRole::admin});
  // The failing file manager is expected here, so its error is swallowed for the length of the
  // export. The earlier handler is put back before the first ASSERT of this test that follows, so
  // a failure there cannot leave the silent one in place.
  auto previous = setPlatformErrorHandler([](std::exception_ptr) {});
  TestWindow window(1280, 900);
  DataManagementPage page(*container);
  window.show(page);
  widgettest::waitForLayout(window.window());
  const fs::path saved = folder.path() / "productos.csv";
  saver->answers = {saved};
  exportTile(page, "data-export-products-csv", "products");
  setPlatformErrorHandler(previous);
  ASSERT_TRUE(fs::exists(saved));
  // When the folder cannot be opened, the notice itself has to carry the full path of the file.
  const std::string told =
      currentL10n()->sArg0ExportadosCorrectamenteElArchivoEstaEnArg1("Productos", saved.string());
  EXPECT_TRUE(runUntil([&] { return shownLabelsReading(window.window(), told) == 1; })) << told;
  // The plain success notice must be absent, since the one with the path takes its place and is
  // not added to it.
  EXPECT_EQ(shownLabelsReading(window.window(), currentL10n()->sTitleExportadosCorrectamente("Productos")), 0);
}

}  // namespace
}  // namespace tarvex
