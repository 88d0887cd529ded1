// SPDX-License-Identifier: MIT
#include "features/common/table/sortable_data_table.h"

#include <gtest/gtest.h>
#include <gtkmm/adjustment.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>

#include <fstream>
#include <cmath>
#include <numeric>
#include <string>
#include <vector>

#include "core/l10n/app_localizations.h"
#include "core/platform/file_chooser.h"
#include "core/providers/provider_container.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "features/common/theme/component_css.h"
#include "features/support/frame_wait.h"
#include "features/support/pointer_buttons.h"
#include "features/support/widget_harness.h"
#include "printing/document_readers.h"
#include "support/local_time.h"
#include "support/main_loop_runner.h"
#include "support/temporary_folder.h"
#include "support/steady_database.h"

namespace tarvex {
namespace {

using widgettest::clickCentre;
using widgettest::findAs;
using widgettest::findByName;
using widgettest::runUntil;
using widgettest::TestWindow;

// One field for each of the three columns: a text, a real number and an integer.
struct StockLine {
  std::string product;
  double quantity = 0;
  std::int64_t code = 0;
  bool operator==(const StockLine&) const = default;
};

// "Código" has a sort value but is marked as not sortable, which gives the header test a column
// whose clicks must do nothing.
std::vector<SortableColumn<StockLine>> stockColumns() {
  return {
      {.label = "Producto", .sortValue = [](const StockLine& s) { return TableSortValue(s.product); }},
      {.label = "Cantidad",
       .sortValue = [](const StockLine& s) { return TableSortValue(s.quantity); },
       .numeric = true},
      {.label = "Código",
       .sortValue = [](const StockLine& s) { return TableSortValue(s.code); },
       .minWidth = 90,
       .sortable = false},
  };
}

// Given in no column's order. By code the rows would run Arroz, azúcar, pan, leche, unlike their
// order by product or by quantity, so a wrongly accepted click on "Código" would show.
std::vector<StockLine> stockLines() {
  return {{"pan", 12, 3}, {"Arroz", 4.5, 1}, {"azúcar", 30, 2}, {"leche", 1, 5}};
}

// The name carries the column only, so the same name occurs once in each row: look a cell up from
// its row, not from the table. The label is managed, so the container that receives it owns it.
Gtk::Widget* stockCell(const StockLine& line, std::size_t column) {
  std::string text = column == 0 ? line.product : column == 1 ? std::to_string(line.quantity) : std::to_string(line.code);
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_name("stock-cell-" + std::to_string(column));
  return label;
}

// The bare minimum, returned by value; tests add an export target or tap handlers to their own
// copy.
SortableDataTableOptions<StockLine> stockOptions() {
  return {.cellBuilder = stockCell};
}

// The products of the rows in screen order, read from the row widgets.
std::vector<std::string> productsOnScreen(SortableTableView& table, std::size_t rows) {
  std::vector<std::string> products;
  for (std::size_t i = 0; i < rows; ++i) {
    Gtk::Widget* row = findByName(table, "table-row-" + std::to_string(i));
    auto* cell = row != nullptr ? findAs<Gtk::Label>(*row, "stock-cell-0") : nullptr;
    // A missing row or cell becomes "?", so the list keeps its length and positions and the
    // comparison shows which row was absent instead of crashing.
    products.push_back(cell != nullptr ? std::string(cell->get_text()) : std::string("?"));
  }
  return products;
}

// A delivery has a column of each kind the table sorts by.
struct TableDelivery {
  std::string product;
  double quantity = 0;
  std::int64_t units = 0;
  DateTime received;
  bool operator==(const TableDelivery&) const = default;
};

// The four sort values are a string, a double, a 64-bit integer and a DateTime, so the tests that
// use these columns cover every kind.
std::vector<SortableColumn<TableDelivery>> deliveryColumns() {
  return {
      {.label = "Producto", .sortValue = [](const TableDelivery& d) { return TableSortValue(d.product); }},
      {.label = "Cantidad", .sortValue = [](const TableDelivery& d) { return TableSortValue(d.quantity); }},
      {.label = "Unidades", .sortValue = [](const TableDelivery& d) { return TableSortValue(d.units); }},
      {.label = "Recibido", .sortValue = [](const TableDelivery& d) { return TableSortValue(d.received); }},
  };
}

// In the local time zone at the call. The real and integer orders differ from
// the orders of their texts (4.5 after 12, 10 before 9).
std::vector<TableDelivery> deliveries() {
  using testing::localTime;
  // Each column gives its own order. By units, for instance, it is leche 2, pan 9, Arroz 10,
  // azúcar 100, while as text "10" and "100" would come before "2" and "9".
  return {{"pan", 12, 9, localTime(2023, 11, 20, 8, 15)},
          {"Arroz", 4.5, 10, localTime(2024, 3, 5, 14, 30)},
          {"azúcar", 30, 100, localTime(2024, 1, 15)},
          {"leche", 1, 2, localTime(2024, 3, 4, 23, 45)}};
}

SortableDataTableOptions<TableDelivery> deliveryOptions() {
  return {.cellBuilder = [](const TableDelivery& delivery, std::size_t column) -> Gtk::Widget* {
    const std::vector<SortableColumn<TableDelivery>> columns = deliveryColumns();
    // The cell's text is made from the column's own sort value, so what is on screen cannot drift
    // from what the table sorts by.
    auto* label = Gtk::make_managed<Gtk::Label>(tableSortValueText(columns[column].sortValue(delivery)));
    label->set_name("delivery-cell-" + std::to_string(column));
    return label;
  }};
}

std::vector<std::string> deliveriesOnScreen(SortableTableView& table) {
  std::vector<std::string> products;
  // Fixed at four, the number of rows in deliveries(). As in productsOnScreen, "?" stands in for a
  // row that is not there.
  for (std::size_t i = 0; i < 4; ++i) {
    Gtk::Widget* row = findByName(table, "table-row-" + std::to_string(i));
    auto* cell = row != nullptr ? findAs<Gtk::Label>(*row, "delivery-cell-0") : nullptr;
    products.push_back(cell != nullptr ? std::string(cell->get_text()) : std::string("?"));
  }
  return products;
}

// True only if the label has the style class and the arrow is visible; one without the other
// counts as unmarked. Every header names its arrow alike, so the arrow is searched for inside the
// one header.
bool headerMarked(SortableTableView& table, std::size_t column) {
  auto* label = findAs<Gtk::Label>(table, "table-header-label-" + std::to_string(column));
  Gtk::Widget* arrow = findByName(*findByName(table, "table-header-" + std::to_string(column)), "table-sort-arrow");
  return label->get_style_context()->has_class("sorted") && arrow->get_visible();
}

class SortableDataTableWidget : public ::testing::Test {
 protected:
  void SetUp() override { installAppTheme(ThemeBrightness::light); }

  // Chooses an entry of the table's export menu, then waits for `done` and for
  // the menu to come back.
  static void exportThroughMenu(SortableTableView& table, TestWindow& window, const std::string& entry,
                                const std::function<bool()>& done) {
    // The ASSERTs in this helper end only the helper, not the test that called it. A caller that
    // depends on the export having happened must check HasFatalFailure() afterwards.
    clickCentre(*findByName(table, "table-export"));
    Gtk::Widget* choice = nullptr;
    // The entry appears only once the menu has opened, and GTK may put a popup in a toplevel of
    // its own. So each try looks in the test window first and then in every toplevel, until the
    // entry is really shown.
    ASSERT_TRUE(runUntil([&] {
      choice = findByName(window.window(), entry);
      if (choice == nullptr) {
        for (Gtk::Window* popup : Gtk::Window::list_toplevels())
          if ((choice = findByName(*popup, entry)) != nullptr) break;
      }
      return choice != nullptr && widgettest::isShown(*choice);
    }));
    // The click goes to the centre of the entry's allocation, which is only right once the menu
    // has been laid out.
    widgettest::waitForLayout(window.window());
    clickCentre(*choice);
    ASSERT_TRUE(runUntil(done)) << entry;
    // `done` can hold before the export has ended, for example as soon as the file exists. Waiting
    // for the progress widget to hide lets the caller read the file or start another export.
    ASSERT_TRUE(runUntil([&] { return !findByName(table, "table-export-progress")->get_visible(); }));
  }
};

TEST_F(SortableDataTableWidget, HeaderClicksSortTheRowsAndMarkTheSortColumn) {
  // The table is declared before the window, here and in the other tests, so the window is
  // destroyed first and never holds a table that is already gone.
  SortableDataTable<StockLine> table(stockLines(), stockColumns(), stockOptions());
  TestWindow window(900, 400);
  window.show(table);
  // Row 3 is the last of the four, so once it exists all the rows can be read.
  ASSERT_TRUE(runUntil([&] { return findByName(table, "table-row-3") != nullptr; }));
  // No header has been clicked yet: the table starts sorted by its first column, ascending,
  // although the lines were given with "pan" first.
  EXPECT_EQ(productsOnScreen(table, 4), (std::vector<std::string>{"Arroz", "azúcar", "leche", "pan"}));
  EXPECT_TRUE(headerMarked(table, 0));

  // The steps build on each other: each starts from the sort the previous one left, so their order
  // cannot be changed freely.
  struct Step {
    std::size_t header;
    std::vector<std::string> products;
    std::size_t marked;
  };
  // By quantity the ascending order is leche 1, Arroz 4.5, pan 12, azúcar 30. The last step clicks
  // that column again and must flip it, which also shows that the ignored click in between left
  // the sort state alone.
  const Step steps[] = {
      {0, {"pan", "leche", "azúcar", "Arroz"}, 0},  // the sort column flips
      {1, {"leche", "Arroz", "pan", "azúcar"}, 1},  // another column: ascending
      {2, {"leche", "Arroz", "pan", "azúcar"}, 1},  // not sortable: nothing changes
      {1, {"azúcar", "pan", "Arroz", "leche"}, 1},
  };
  for (const Step& step : steps) {
    clickCentre(*findByName(table, "table-header-" + std::to_string(step.header)));
    EXPECT_EQ(productsOnScreen(table, 4), step.products) << "header " << step.header;
    // Checks every header, so a mark left behind on the previous column fails too.
    for (std::size_t c = 0; c < 3; ++c) EXPECT_EQ(headerMarked(table, c), c == step.marked);
  }
  // The numeric column's content sits at the right edge of its cell.
  Gtk::Widget* row = findByName(table, "table-row-0");
  // The alignment comes from the column's `numeric` flag; the product column, without it, stays at
  // the left.
  EXPECT_EQ(findByName(*row, "stock-cell-1")->get_halign(), Gtk::ALIGN_END);
  EXPECT_EQ(findByName(*row, "stock-cell-0")->get_halign(), Gtk::ALIGN_START);
}

TEST_F(SortableDataTableWidget, EveryKindOfColumnSortsByItsValuesBothWays) {
  SortableDataTable<TableDelivery> table(deliveries(), deliveryColumns(), deliveryOptions());
  TestWindow window(1100, 400);
  window.show(table);
  ASSERT_TRUE(runUntil([&] { return findByName(table, "table-row-3") != nullptr; }));

  struct Case {
    std::size_t header;
    const char* kind;
    std::vector<std::string> ascending;
  };
  // The text column last: the rows start sorted by it, and a click on it would flip them.
  const Case cases[] = {
      {1, "real", {"leche", "Arroz", "pan", "azúcar"}},
      {2, "integer", {"leche", "pan", "Arroz", "azúcar"}},
      {3, "date-time", {"pan", "azúcar", "leche", "Arroz"}},
      {0, "text", {"Arroz", "azúcar", "leche", "pan"}},
  };
  for (const Case& c : cases) {
    // The first click moves to a new column and must sort ascending, even though the previous case
    // left its own column descending. The second click flips the order.
    clickCentre(*findByName(table, "table-header-" + std::to_string(c.header)));
    EXPECT_EQ(deliveriesOnScreen(table), c.ascending) << c.kind << " ascending";
    EXPECT_TRUE(headerMarked(table, c.header)) << c.kind;
    clickCentre(*findByName(table, "table-header-" + std::to_string(c.header)));
    // Descending is the exact reverse only because no column has two equal values. A tie added to
    // deliveries() would need its own expectation.
    EXPECT_EQ(deliveriesOnScreen(table), std::vector<std::string>(c.ascending.rbegin(), c.ascending.rend()))
        << c.kind << " descending";
  }
}

TEST_F(SortableDataTableWidget, ColumnsFillTheTableOrScrollAndTheHandlesResizeThem) {
  // The export target keeps a plain pointer to the container, so the container is declared first
  // and outlives every table below.
  ProviderContainer container;
  struct Case {
    const char* name;
    bool withExport;
    int width;
  };
  for (const Case& c : {Case{"with export", true, 900}, Case{"without export", false, 900}}) {
    auto options = stockOptions();
    if (c.withExport) options.exportTarget = TableExportTarget{&container, "Existencias", std::nullopt};
    SortableDataTable<StockLine> table(stockLines(), stockColumns(), options);
    TestWindow window(c.width, 400);
    window.show(table);
    ASSERT_TRUE(runUntil([&] { return findByName(table, "table-row-0") != nullptr; }));
    // The widths follow the allocation, which a loaded machine may give a frame later.
    const auto filledWidth = [&] {
      const auto& widths = table.displayedWidths();
      // The columns plus 2 * 4 px, and 52 px more when there is an export target, must add up to
      // the table's width. With 900 px allocated, the columns share 840 with export and 892
      // without.
      return std::accumulate(widths.begin(), widths.end(), 0.0) + 2 * 4 + (c.withExport ? 52 : 0);
    };
    // The result is dropped on purpose: on a timeout the EXPECT_NEAR below fails and reports the
    // actual widths.
    runUntil([&] { return std::abs(filledWidth() - table.get_allocated_width()) <= 0.5; });
    EXPECT_NEAR(filledWidth(), table.get_allocated_width(), 0.5) << c.name;
    EXPECT_EQ(findByName(table, "table-export") != nullptr, c.withExport) << c.name;
    EXPECT_NE(findByName(table, "table-resize-1"), nullptr);
    EXPECT_EQ(findByName(table, "table-resize-2"), nullptr) << "the last column has no handle";
  }

  // Narrow: the columns keep their base widths and the table scrolls sideways.
  std::vector<SortableColumn<StockLine>> wide = stockColumns();
  // Three columns of 300 px need 900, far more than the 500 px window, so they cannot shrink to
  // fit.
  for (auto& column : wide) column.minWidth = 300;
  SortableDataTable<StockLine> table(stockLines(), wide, stockOptions());
  TestWindow window(500, 400);
  window.show(table);
  ASSERT_TRUE(runUntil([&] { return findByName(table, "table-row-0") != nullptr; }));
  EXPECT_EQ(table.displayedWidths(), (std::vector<double>{300, 300, 300}));
  auto* sideways = findAs<Gtk::ScrolledWindow>(table, "table-hscroll");
  // 908 is the three 300 px columns plus the same 2 * 4 px as above. The adjustment gets its range
  // during layout, hence the wait.
  EXPECT_TRUE(runUntil([&] { return sideways->get_hadjustment()->get_upper() >= 908; }));
  // The visible part is smaller than the content, so there is something to scroll.
  EXPECT_LT(sideways->get_hadjustment()->get_page_size(), 908);

  // Dragging the first handle: wider up to 500, narrower down to 60.
  Gtk::Widget* handle = findByName(table, "table-resize-0");
  // 300 + 120 = 420, inside the limits, so the drag counts in full.
  widgettest::dragHorizontally(*handle, 120);
  EXPECT_DOUBLE_EQ(table.model().baseWidths()[0], 420);
  // 420 + 300 would be 720, and the width stops at 500. The handle is looked up again before each
  // drag, so the test does not depend on the widget surviving a resize.
  widgettest::dragHorizontally(*findByName(table, "table-resize-0"), 300);
  EXPECT_DOUBLE_EQ(table.model().baseWidths()[0], 500);
  // The pointer stops at the screen's edge: a user narrows it in strokes.
  for (int stroke = 0; stroke < 4 && table.model().baseWidths()[0] > 60; ++stroke)
    widgettest::dragHorizontally(*findByName(table, "table-resize-0"), -900);
  // The lower limit for dragging is 60 even though minWidth is 300: minWidth gives the starting
  // width and does not stop the user from going below it.
  EXPECT_DOUBLE_EQ(table.model().baseWidths()[0], 60);
  // The model changes at once but the header gets its new width at the next layout, so this one is
  // waited for.
  EXPECT_TRUE(runUntil([&] { return findByName(table, "table-header-0")->get_allocated_width() == 60; }))
      << findByName(table, "table-header-0")->get_allocated_width();
  // Header and body cells must agree, or the columns would no longer line up.
  EXPECT_EQ(findByName(*findByName(table, "table-row-0"), "table-cell-0")->get_allocated_width(), 60);
}

TEST_F(SortableDataTableWidget, ATenThousandRowTableBuildsOnlyTheRowsInView) {
  std::vector<StockLine> many;
  // Numbering from 100000 gives every name six digits, so text order equals numeric order and row
  // i shows "producto " followed by 100000 + i. With plain numbers "producto 10" would sort before
  // "producto 2".
  for (int i = 0; i < 10000; ++i) many.push_back({"producto " + std::to_string(100000 + i), double(i), i});
  int built = 0;
  SortableDataTableOptions<StockLine> options{.cellBuilder = [&](const StockLine& line, std::size_t column) {
    // Counts cells, not rows: three for each row built, so the limit of 200 below allows about 66
    // rows out of ten thousand.
    ++built;
    return stockCell(line, column);
  }};
  SortableDataTable<StockLine> table(many, stockColumns(), options);
  TestWindow window(900, 600);
  window.show(table);
  ASSERT_TRUE(runUntil([&] { return findByName(table, "table-row-0") != nullptr; }));
  EXPECT_LT(table.builtRows().size(), 40u);
  EXPECT_LT(built, 200);

  auto* rows = findAs<Gtk::ScrolledWindow>(table, "table-vscroll");
  auto adjustment = rows->get_vadjustment();
  // The scroll range must cover all the rows first. An adjustment limits its value to its current
  // range, so scrolling too early would stop short of the end.
  ASSERT_TRUE(runUntil([&] { return adjustment->get_upper() >= 10000.0 * table.rowHeight(); }));
  // The highest value an adjustment accepts is the upper bound less one page, which puts the last
  // row at the bottom of the view.
  adjustment->set_value(adjustment->get_upper() - adjustment->get_page_size());
  ASSERT_TRUE(runUntil([&] { return findByName(table, "table-row-9999") != nullptr; }));
  EXPECT_EQ(findByName(table, "table-row-0"), nullptr) << "rows far out of view are gone";
  // The limit holds after scrolling too, so rows are dropped as others are built and do not pile
  // up.
  EXPECT_LT(table.builtRows().size(), 40u);
  auto* last = findAs<Gtk::Label>(*findByName(table, "table-row-9999"), "stock-cell-0");
  EXPECT_EQ(last->get_text(), "producto 109999");
  // Built is not enough, since rows may exist just outside the view; the last one must really be
  // visible.
  EXPECT_TRUE(widgettest::isShown(*last));
}

TEST_F(SortableDataTableWidget, RowsReportTapsAndSecondaryClicksOnlyWhenAsked) {
  std::vector<std::string> tapped;
  std::vector<std::string> secondary;
  auto options = stockOptions();
  options.onRowTap = [&](const StockLine& line) { tapped.push_back(line.product); };
  // The handler is given the pointer's position along with the line.
  options.onRowSecondaryTap = [&](const StockLine& line, TableScreenPoint at) {
    secondary.push_back(line.product);
    EXPECT_GT(at.x, 0);
  };
  SortableDataTable<StockLine> table(stockLines(), stockColumns(), options);
  TestWindow window(900, 400);
  window.show(table);
  ASSERT_TRUE(runUntil([&] { return findByName(table, "table-row-2") != nullptr; }));
  clickCentre(*findByName(table, "table-row-2"));
  // Button 3 is the secondary button in GDK.
  widgettest::clickButtonAtCentre(*findByName(table, "table-row-1"), 3);
  // The rows are sorted by product, so row 2 is leche and row 1 is azúcar. One entry in each list
  // also shows that neither click reached the other handler.
  EXPECT_EQ(tapped, std::vector<std::string>{"leche"});
  EXPECT_EQ(secondary, std::vector<std::string>{"azúcar"});
  // Rows are counted from zero on screen, so the second row is the first one with the "odd" class.
  EXPECT_TRUE(findByName(table, "table-row-1")->get_style_context()->has_class("odd"));
  EXPECT_FALSE(findByName(table, "table-row-2")->get_style_context()->has_class("odd"));
}

// A save dialog that answers from a list: a place, then a cancel.
class ScriptedSaver : public FileChooser {
 public:
  // Used up from the front, one for each save dialog. An empty optional is a cancel, and so is a
  // list that has run out.
  std::vector<std::optional<std::filesystem::path>> answers;
  std::vector<std::string> suggested;
  Task<std::optional<std::filesystem::path>> openFile(OpenFileRequest) override {
    return readyTask(std::optional<std::filesystem::path>());
  }
  Task<std::optional<std::filesystem::path>> saveFile(SaveFileRequest request) override {
    // Recorded before the answer is chosen, so the size of this list counts every dialog asked
    // for, cancelled ones included. The tests use it to know that a cancelled save has been
    // through.
    suggested.push_back(request.suggestedName);
    // Copied out before the front element is erased.
    std::optional<std::filesystem::path> answer = answers.empty() ? std::nullopt : answers.front();
    if (!answers.empty()) answers.erase(answers.begin());
    return readyTask(answer);
  }
};

TEST_F(SortableDataTableWidget, TheExportMenuSavesWhatIsOnScreenACancelSaysNothingAndAFailedPrintSaysSo) {
  testing::TemporaryFolder folder;
  // The folder is declared before the database whose file it holds, so it is removed only after
  // the database object has gone.
  auto database = std::make_shared<AppDatabase>(
      testing::steadyDatabaseOptions((folder.path() / "my_database.sqlite").string()));
  auto saver = std::make_shared<ScriptedSaver>();
  // One answer for the workbook, then a cancel for the PDF.
  saver->answers = {folder.path() / "existencias.xlsx", std::nullopt};
  {
    // The container shares the database and the saver. The inner block ends its life, and that of
    // the table and window, before the database is closed.
    ProviderContainer container({databaseProvider.overrideWithValue(database),
                                 fileChooserProvider.overrideWithValue(std::shared_ptr<FileChooser>(saver))});
    auto options = stockOptions();
    options.exportTarget = TableExportTarget{&container, "Existencias", std::nullopt};
    SortableDataTable<StockLine> table(stockLines(), stockColumns(), options);
    TestWindow window(900, 400);
    window.show(table);
    ASSERT_TRUE(runUntil([&] { return findByName(table, "table-row-0") != nullptr; }));
    auto exportAs = [&](const std::string& entry, const std::function<bool()>& done) {
      exportThroughMenu(table, window, entry, done);
    };

    // The existing file is the sign that this export got through; the helper then waits for it to
    // end, so the bytes can be read right after.
    exportAs("table-export-xls", [&] { return std::filesystem::exists(folder.path() / "existencias.xlsx"); });
    std::ifstream written(folder.path() / "existencias.xlsx", std::ios::binary);
    // An .xlsx file is a ZIP archive, and those start with the letters PK.
    std::string magic(2, '\0');
    written.read(magic.data(), 2);
    EXPECT_EQ(magic, "PK") << "a workbook was written where the user chose";
    ASSERT_EQ(saver->suggested.size(), 1u);
    // rfind with position 0 can match only at the start, so this is a prefix test: the suggested
    // name is the table's title, an underscore and something more that is left open here.
    EXPECT_EQ(saver->suggested[0].rfind("Existencias_", 0), 0u) << saver->suggested[0];

    // A cancel leaves no file to wait for, so the second request to the saver is the signal
    // instead.
    exportAs("table-export-pdf", [&] { return saver->suggested.size() == 2; });  // cancelled
    EXPECT_EQ(saver->suggested.size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "existencias.pdf"));
    EXPECT_EQ(window.overlay().layers().size(), 0u) << "a cancelled save shows nothing";

    // No print service in a test process: the print fails, and says so.
    const std::string refused(currentL10n()->sNoSePudoImprimirElDocumento());
    // The message on screen is itself the condition waited for, so a print that failed silently
    // would time out inside the helper.
    exportAs("table-export-print", [&] { return widgettest::countVisibleLabels(window.window(), refused) >= 1; });
    EXPECT_TRUE(findByName(table, "table-export")->get_visible()) << "the menu is back after every export";
  }
  // Closing is asynchronous. It is run to its end here, while the folder with the database file
  // still exists.
  testing::runUntilComplete(database->close());
}

TEST_F(SortableDataTableWidget, TheWorkbookHoldsTheTypedValuesInTheOrderOnScreenAfterAHeaderClick) {
  if (const auto missing = testing::xlsxReaderMissing()) GTEST_SKIP() << *missing;
  using nlohmann::json;
  // Must come before deliveries() is called, as its times are local to the zone in force then. The
  // workbook is expected to hold the same wall-clock times, such as 08:15, with no shift by the
  // zone's offset.
  testing::ScopedTimeZone zone("UTC-3");
  testing::TemporaryFolder folder;
  const std::filesystem::path chosen = folder.path() / "entregas.xlsx";
  auto saver = std::make_shared<ScriptedSaver>();
  saver->answers = {chosen};
  ProviderContainer container({fileChooserProvider.overrideWithValue(std::shared_ptr<FileChooser>(saver))});
  auto options = deliveryOptions();
  options.exportTarget = TableExportTarget{&container, "Entregas", std::nullopt};
  SortableDataTable<TableDelivery> table(deliveries(), deliveryColumns(), options);
  TestWindow window(1100, 400);
  window.show(table);
  ASSERT_TRUE(runUntil([&] { return findByName(table, "table-row-3") != nullptr; }));
  // Sorting by date gives an order unlike both the given one and the initial order by product, so
  // the workbook can match only if the export follows the screen.
  clickCentre(*findByName(table, "table-header-3"));
  ASSERT_EQ(deliveriesOnScreen(table), (std::vector<std::string>{"pan", "azúcar", "leche", "Arroz"}));

  exportThroughMenu(table, window, "table-export-xls", [&] { return std::filesystem::exists(chosen); });
  // An ASSERT that failed in exportThroughMenu has only left that function. Without this check the
  // test would go on to read a file that may not exist.
  ASSERT_FALSE(HasFatalFailure());
  const json book = testing::DocumentReader().xlsxCells(testing::readFileBytes(chosen));
  EXPECT_EQ(book["sheets"], json({"Datos"}));
  const json& rows = book["rows"];
  // One header row and four deliveries. It is an ASSERT because the loops below index these rows
  // directly.
  ASSERT_EQ(rows.size(), 5u) << rows.dump();
  const std::vector<std::string> headers{"Producto", "Cantidad", "Unidades", "Recibido"};
  ASSERT_EQ(rows[0].size(), headers.size());
  for (std::size_t c = 0; c < headers.size(); ++c) {
    EXPECT_EQ(rows[0][c]["value"], headers[c]);
    // Header cells are strings, in bold and opaque black; the data rows must not be bold.
    EXPECT_EQ(rows[0][c]["type"], "s");
    EXPECT_EQ(rows[0][c]["bold"], true);
    EXPECT_EQ(rows[0][c]["colour"], "FF000000");
  }
  // type, value and number format of each cell, in the order on screen.
  const json expected = json::parse(R"([
    [["s", "pan", 0], ["n", 12, 0], ["n", 9, 0], ["d", "2023-11-20T08:15:00", 14]],
    [["s", "azúcar", 0], ["n", 30, 0], ["n", 100, 0], ["d", "2024-01-15T00:00:00", 14]],
    [["s", "leche", 0], ["n", 1, 0], ["n", 2, 0], ["d", "2024-03-04T23:45:00", 14]],
    [["s", "Arroz", 0], ["n", 4.5, 0], ["n", 10, 0], ["d", "2024-03-05T14:30:00", 14]]
  ])");
  for (std::size_t r = 0; r < expected.size(); ++r) {
    // Skips the header: expected row 0 is workbook row 1.
    const json& row = rows[r + 1];
    ASSERT_EQ(row.size(), expected[r].size()) << row.dump();
    for (std::size_t c = 0; c < row.size(); ++c) {
      // Comparing the type as well catches numbers or dates written as text: 4.5 must be a number
      // cell, not the string "4.5". JSON numbers compare by value, so 12 matches 12.0.
      EXPECT_EQ(json::array({row[c]["type"], row[c]["value"], row[c]["format"]}), expected[r][c]) << r << "," << c;
      EXPECT_EQ(row[c]["bold"], false) << r << "," << c;
    }
  }
}

}  // namespace
}  // namespace tarvex
