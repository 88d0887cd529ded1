// SPDX-License-Identifier: MIT
// The stock-movements report as a manager reads it, in a real window over a
// real database: newest first with signed quantities and units, a type
// chosen from the list, a search over names and reasons, the export of what
// is shown with the filter line, and "clear" resetting the dates too.
#include <gtest/gtest.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>

#include <filesystem>

#include "core/l10n/app_localizations.h"
#include "core/platform/file_chooser.h"
#include "features/common/table/sortable_data_table.h"
#include "features/common/theme/component_css.h"
#include "features/reports/stock_movements_view.h"
#include "features/support/frame_wait.h"
#include "features/support/widget_harness.h"
#include "presentation/filters/report_date_range.h"
#include "presentation/reports/reports_fixture.h"
#include "data/tables/ingredients.h"
#include "data/tables/stock_movements.h"
#include "printing/document_readers.h"
#include "support/main_loop_runner.h"

namespace tarvex {
namespace {

using widgettest::clickCentre;
using widgettest::findByName;
using widgettest::runUntil;
using widgettest::waitUntilShown;

// Stands in for the platform's file dialog, so an export runs to its end without anyone choosing a
// file. It answers at once through readyTask().
class MovementsSaver : public FileChooser {
 public:
  // Read when saveFile() is called, so a test must set it before it clicks the export.
  std::filesystem::path place;
  Task<std::optional<std::filesystem::path>> openFile(OpenFileRequest) override {
    return readyTask(std::optional<std::filesystem::path>());
  }
  Task<std::optional<std::filesystem::path>> saveFile(SaveFileRequest) override {
    return readyTask(std::optional<std::filesystem::path>(place));
  }
};

// The movements are recorded before a fixed time: the screenshots show the
// same dates on every run.
constexpr std::int64_t kRecordedUntil = 1767268800;

// The fixture keeps a shop with one product, one ingredient and no movements; tests record their
// own with add() and build the view on shop.container. The provider there that holds the filter is
// the same one the view works with, so a test can set or read the filter from outside the view.
class StockMovementsScreenTest : public ::testing::Test {
 protected:
  // The locale is set before any view exists, because the tests compare English texts and number
  // formats. The ids "cafe" and "milk" are the ones add() is given as entityId, and the
  // ingredient's ml unit is what later shows as "mL" in its quantities.
  StockMovementsScreenTest() {
    setDefaultLocaleName("en");
    installAppTheme(ThemeBrightness::light);
    shop.product("cafe", "Café", 2, 5, 40, 5);
    testing::runUntilComplete(shop.database->ingredients().insert(
        IngredientsCompanion::insert("Leche", 1, 10, 1, UnitType::ml, {.id = std::string("milk")})));
  }
  ~StockMovementsScreenTest() override { clearDefaultLocaleName(); }

  // A larger secondsAgo means an older movement: 3600 lands an hour before kRecordedUntil, 60 a
  // minute before it. The creation time is given explicitly because the order of the rows depends
  // on it.
  void add(const std::string& id, StockEntityType type, const std::string& entityId, MovementType kind, double quantity,
           std::optional<std::string> reason, std::int64_t secondsAgo) {
    testing::runUntilComplete(shop.database->stockMovements().insert(StockMovementsCompanion::insert(
        type, entityId, kind, quantity, "ana",
        {.id = id, .reason = std::move(reason),
         .createdAt = DateTime::fromSeconds(kRecordedUntil - secondsAgo)})));
  }
  // Counts 0 while the view has no table yet, so runUntil() can poll it from the first moment. For
  // that reason 0 cannot tell an empty table from one that is not built.
  std::size_t rows(StockMovementsView& view) {
    return view.table() == nullptr ? 0 : view.table()->model().items().size();
  }

  // Declared before shop because members are initialised in that order and shop's override takes
  // this pointer. The test keeps its own typed pointer so that it can still set the place
  // afterwards.
  std::shared_ptr<MovementsSaver> saver = std::make_shared<MovementsSaver>();
  testing::ReportsShop shop{{fileChooserProvider.overrideWithValue(std::shared_ptr<FileChooser>(saver))}};
};

TEST_F(StockMovementsScreenTest, TheManagerChoosesATypeSearchesExportsAndClearsEverything) {
  // The movements are added oldest first, so the newest-first order expected below cannot come
  // from the order of insertion.
  add("entry-1", StockEntityType::ingredient, "milk", MovementType::in_, 5000, "Compra semanal", 3600);
  add("exit-1", StockEntityType::ingredient, "milk", MovementType::out, 250, std::nullopt, 1800);
  add("fix-1", StockEntityType::product, "cafe", MovementType::adjustment, -2, "Recuento", 600);
  add("fix-2", StockEntityType::product, "cafe", MovementType::adjustment, 3, "Recuento", 60);
  // The range starts 604800 seconds before kRecordedUntil and has no end. The oldest movement is
  // only 3600 seconds before it, so the range hides nothing, yet it is a filter that "clear" has
  // to remove.
  const ReportDateRange lastWeek{DateTime::fromSeconds(kRecordedUntil - 7 * 86400), std::nullopt};
  shop.container->read(stockMovementsFilterProvider.notifier())->setRange(lastWeek.start, lastWeek.end);

  widgettest::TestWindow window(1280, 820);
  auto view = std::make_unique<StockMovementsView>(*shop.container);
  window.show(*view);
  Gtk::Window& w = window.window();
  ASSERT_TRUE(runUntil([&] { return rows(*view) == 4; }));
  const auto& items = view->table()->model().items();
  EXPECT_EQ(items.front().movement.id, "fix-2") << "newest first";
  std::vector<std::string> quantities;
  for (const EnrichedMovement& row : items) quantities.push_back(movementQuantityText(row));
  // The exit is stored as 250 and gets its minus from its type, while the adjustments are stored
  // with their own sign: -2 and 3. The product's rows carry no unit.
  EXPECT_EQ(quantities, (std::vector<std::string>{"+3.00", "-2.00", "-250.00 mL", "+5000.00 mL"}));
  widgettest::waitForLayout(w);
  widgettest::saveScreenshot(w, "reports_stock_movements.png");

  // The type list and the search field are reached through this toggle, so it is clicked before
  // either is waited for.
  clickCentre(waitUntilShown(w, "stock-movements-filter-toggle"));
  auto* types = dynamic_cast<Gtk::ComboBoxText*>(&waitUntilShown(w, "stock-movements-type"));
  types->set_active_id("adjustment");
  ASSERT_TRUE(runUntil([&] { return rows(*view) == 2; }));
  EXPECT_EQ(widgettest::labelTextOf(w, "stock-movements-filter-count"), "1") << "the dates do not count";
  auto* search = dynamic_cast<Gtk::Entry*>(&waitUntilShown(w, "stock-movements-search"));
  // Both adjustments share their product and their reason, so a single remaining row shows that
  // the search also matches the movement's id.
  search->set_text("fix-2");
  ASSERT_TRUE(runUntil([&] { return rows(*view) == 1; }));
  search->set_text("");
  types->set_active_id("");
  // typeText() is given only the window, so the keys go to whichever widget has the focus.
  search->grab_focus();
  widgettest::typeText(w, "RECUENTO");
  ASSERT_TRUE(runUntil([&] { return rows(*view) == 2; })) << "the reason, whatever its case";
  widgettest::waitForLayout(w);
  widgettest::saveScreenshot(w, "reports_stock_movements_filtered.png");

  saver->place = shop.folder.path() / "movimientos_stock.pdf";
  clickCentre(*findByName(*view->table(), "table-export"));
  Gtk::Widget* pdf = nullptr;
  // The export menu may live in the main window or in a popup that is a toplevel of its own, so
  // both are searched. The poll goes on until the entry is also on screen, since it is clicked
  // next.
  ASSERT_TRUE(runUntil([&] {
    pdf = findByName(w, "table-export-pdf");
    if (pdf == nullptr)
      for (Gtk::Window* popup : Gtk::Window::list_toplevels())
        if ((pdf = findByName(*popup, "table-export-pdf")) != nullptr) break;
    return pdf != nullptr && widgettest::isShown(*pdf);
  }));
  widgettest::waitForLayout(w);
  clickCentre(*pdf);
  // The file can exist before its content does, so its size is checked too, and then the progress
  // indicator must be gone before the document is read.
  ASSERT_TRUE(runUntil([&] { return std::filesystem::exists(saver->place) && std::filesystem::file_size(saver->place) > 0; }));
  ASSERT_TRUE(runUntil([&] { return !findByName(*view->table(), "table-export-progress")->get_visible(); }));
  testing::DocumentReader reader;
  const std::string text = reader.pdfText(testing::readFileBytes(saver->place));
  // The reasons are stored as "Recuento" and find() minds the case, so the capitals can only come
  // from the printed filter line.
  EXPECT_NE(text.find("RECUENTO"), std::string::npos) << text;
  EXPECT_NE(text.find("Café"), std::string::npos) << text;
  EXPECT_EQ(text.find("Leche"), std::string::npos) << "only the rows shown";

  clickCentre(waitUntilShown(w, "stock-movements-clear-filters"));
  ASSERT_TRUE(runUntil([&] { return rows(*view) == 4; }));
  // Comparing with a default state covers the whole filter at once, including the range that was
  // set before the view was built.
  EXPECT_EQ(shop.container->read(stockMovementsFilterProvider), StockMovementsFilterState{}) << "the dates too";
}

TEST_F(StockMovementsScreenTest, NoMovementsShowTheirPlaceholder) {
  widgettest::TestWindow window(800, 700);
  StockMovementsView view(*shop.container);
  window.show(view);
  // The placeholder may not exist during the first polls, hence the null check before asking
  // whether it is shown.
  ASSERT_TRUE(runUntil([&] {
    Gtk::Widget* empty = findByName(view, "stock-movements-content-empty");
    return empty != nullptr && widgettest::isShown(*empty);
  }));
  EXPECT_EQ(widgettest::labelTextOf(view, "empty-state-title"), "No movements recorded");
}

}  // namespace
}  // namespace tarvex
