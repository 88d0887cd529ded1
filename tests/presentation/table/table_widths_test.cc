// SPDX-License-Identifier: MIT
#include "presentation/table/table_widths.h"

#include <gtest/gtest.h>

#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "presentation/table/sortable_table_model.h"

namespace tarvex {
namespace {

// Fixed widths: 10 per header character, 7 per cell character (bytes, the
// texts here are ASCII).
const TableTextMeasure kFixedTableMeasure{
    [](const std::string& text) { return 10.0 * static_cast<double>(text.size()); },
    [](const std::string& text) { return 7.0 * static_cast<double>(text.size()); }};

// Hands a plain vector to autoColumnWidth, which takes a cell count and a callback that returns
// the text at an index. The lambda holds cells by reference, so it is valid only while this call
// runs.
double autoWidthOf(const std::string& label, const std::vector<std::string>& cells, double minWidth) {
  return autoColumnWidth(label, cells.size(), [&](std::size_t i) { return cells[i]; }, minWidth,
                         kFixedTableMeasure);
}

TEST(TableWidths, AutomaticWidthsFitTheWidestTextWithinTheirLimits) {
  struct Case {
    const char* name;
    std::string label;
    std::vector<std::string> cells;
    double minWidth;
    double width;
  };
  // A header costs its text plus 18 and 32, a cell its text plus 32, and the larger sum counts.
  // "Cantidad" gives 80 + 50 = 130 against 14 + 32 = 46 for its cell, while the 20-character cell
  // gives 172 against 110 for "Nombre". The cut to 400 comes before the column's minimum, so a
  // minimum of 450 still wins over it.
  const Case cases[] = {
      {"short texts get the floor", "N", {"a", "b"}, 0, 60},
      {"short texts get a larger minimum", "N", {"a"}, 120, 120},
      {"header with its arrow wins", "Cantidad", {"12"}, 0, 80 + 18 + 32},
      {"the widest cell wins", "Nombre", {"x", std::string(20, 'x')}, 0, 140 + 32},
      {"very long texts stop at 400", "Nota", {std::string(200, 'x')}, 120, 400},
      {"a minimum above 400 wins", "Nota", {std::string(200, 'x')}, 450, 450},
      {"no items: the header", "Importe total", {}, 0, 130 + 18 + 32},
  };
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(autoWidthOf(c.label, c.cells, c.minWidth), c.width) << c.name;
}

TEST(TableWidths, ColumnsThatFitFillTheWidthExactlyWiderOnesGiveWayAndThenScroll) {
  struct Case {
    const char* name;
    std::vector<double> base;
    double maxWidth;
    bool exportReserve;
    std::vector<double> shown;
    double total;
    // Left empty by the cases that set no floors; otherwise it holds one entry per column.
    std::vector<double> floors = {};
  };
  // With an infinite or NaN table width there is nothing to fill, so the base widths come back as
  // they are and only the total is worked out.
  const double unbounded = std::numeric_limits<double>::infinity();
  // The total counts the columns, a gap of 4 between neighbours and, with the export reserve, 52
  // more: 300 + 400 + 500 + 8 + 52 = 1260. Spare room is shared in proportion to the base widths,
  // so 504 - 4 = 500 over a sum of 200 multiplies each column by 2.5. When even the floors need
  // more than the table has, as 200 + 100 + 100 + 8 = 408 does in 400, the total stays above the
  // table width.
  const Case cases[] = {
      // 1000 - 2 gaps of 4 - 52 = 940 over a sum of 470: each doubles.
      {"stretched with the export reserve", {100, 150, 220}, 1000, true, {200, 300, 440}, 1000},
      {"stretched without it", {100, 100}, 504, false, {250, 250}, 504},
      {"wider than the table", {300, 400, 500}, 800, true, {300, 400, 500}, 1260},
      {"exactly the width", {248, 248}, 500, false, {248, 248}, 500},
      {"unbounded", {100, 200}, unbounded, false, {100, 200}, 304},
      {"unknown", {100}, std::numeric_limits<double>::quiet_NaN(), true, {100}, 152},
      {"a huge stretch is clamped", {10}, 9000, false, {5000}, 5000},
      {"a dragged-down column keeps the floor", {40}, 30, false, {60}, 60},
      // 600 - 2 gaps of 4 = 592 for 700: the 108 too many come from the two
      // columns that can give (200 and 100 above their floors), two to one.
      {"squeezed to fit", {200, 300, 200}, 600, false, {200, 228, 164}, 600, {200, 100, 100}},
      {"squeezed to the floors, then scrolls", {200, 300, 200}, 400, false, {200, 100, 100}, 408, {200, 100, 100}},
      {"floors at the base: it scrolls", {300, 400, 500}, 800, true, {300, 400, 500}, 1260, {300, 400, 500}},
      {"floors do not matter when it fits", {100, 150, 220}, 1000, true, {200, 300, 440}, 1000, {60, 60, 60}},
  };
  for (const Case& c : cases) {
    const TableDisplayedWidths got = displayedColumnWidths(c.base, c.maxWidth, c.exportReserve, c.floors);
    // Stops here on a different column count, because the loop below indexes both vectors with the
    // same i.
    ASSERT_EQ(got.columns.size(), c.shown.size()) << c.name;
    // A tolerance is used because stretching and squeezing divide, which can leave rounding in the
    // last digits.
    for (std::size_t i = 0; i < c.shown.size(); ++i) EXPECT_NEAR(got.columns[i], c.shown[i], 1e-9) << c.name;
    EXPECT_NEAR(got.total, c.total, 1e-9) << c.name;
  }
}

TEST(TableWidths, DraggingAHandleResizesWithinSixtyToFiveHundred) {
  struct Case {
    double base;
    double dx;
    double width;
  };
  // The sum of base and dx is held between 60 and 500: 120 - 100 = 20 becomes 60, and 400 + 150 =
  // 550 becomes 500. The upper limit lies above the 400 at which automatic widths stop, so a drag
  // can widen a column further than measuring does.
  for (const Case& c : {Case{120, 30, 150}, Case{120, -100, 60}, Case{400, 150, 500}, Case{450, -10, 440},
                        Case{60, -1, 60}})
    EXPECT_DOUBLE_EQ(draggedColumnWidth(c.base, c.dx), c.width) << c.base << " + " << c.dx;
}

struct WidthRow {
  std::string text;
  bool operator==(const WidthRow&) const = default;
};

// The two columns differ on purpose for the tests below. "Texto" shows its text in brackets and
// has a minimum of 0, so measuring decides its width. "Largo" sets neither a display text nor a
// minimum and comes out at 120, since its header needs only 50 + 18 + 32 = 100.
std::vector<SortableColumn<WidthRow>> widthColumns() {
  return {{.label = "Texto",
           .sortValue = [](const WidthRow& r) { return TableSortValue(r.text); },
           .displayValue = [](const WidthRow& r) { return "[" + r.text + "]"; },
           .minWidth = 0},
          {.label = "Largo", .sortValue = [](const WidthRow& r) { return TableSortValue(std::int64_t(r.text.size())); }}};
}

TEST(TableWidths, ModelMeasuresOnceAndAgainOnlyWhenTheCountsChange) {
  SortableTableModel<WidthRow> model(0, true);
  model.setData({{"uno"}, {std::string(60, 'x')}}, widthColumns());
  // Before measuring, the minimum widths.
  EXPECT_EQ(model.baseWidths(), (std::vector<double>{0, 120}));
  ASSERT_TRUE(model.autoWidthsDue());
  model.measureAutoWidths(kFixedTableMeasure);
  // The display text (62 characters) is what is measured: 434 + 32, cut to 400.
  EXPECT_EQ(model.baseWidths(), (std::vector<double>{400, 120}));

  // Each drag starts from the width the previous one left: 400 + 80 = 480, then 480 + 80 = 560,
  // which is cut to 500.
  model.dragColumn(0, 80);
  EXPECT_DOUBLE_EQ(model.baseWidths()[0], 480);
  model.dragColumn(0, 80);
  EXPECT_DOUBLE_EQ(model.baseWidths()[0], 500);

  model.setData({{"uno"}, {std::string(60, 'x')}}, widthColumns());  // same length: the drag stays
  EXPECT_FALSE(model.autoWidthsDue());
  EXPECT_DOUBLE_EQ(model.baseWidths()[0], 500);

  model.setData({{"uno"}}, widthColumns());  // one item fewer: measured again
  // A changed row count makes measuring due again, and measuring replaces the dragged 500. "[uno]"
  // needs only 35 + 32 = 67, so the header decides with 100.
  ASSERT_TRUE(model.autoWidthsDue());
  model.measureAutoWidths(kFixedTableMeasure);
  EXPECT_DOUBLE_EQ(model.baseWidths()[0], 5 * 10 + 18 + 32);
}

TEST(TableWidths, ASqueezableColumnGivesWayUnlessTheUserDraggedIt) {
  std::vector<SortableColumn<WidthRow>> columns = widthColumns();
  // squeezeTo is the floor this column may shrink to when the table is too narrow. The second
  // column sets none and keeps its 120 in every result below.
  columns[0].squeezeTo = 150;
  SortableTableModel<WidthRow> model(0, true);
  model.setData({{std::string(60, 'x')}}, columns);
  model.measureAutoWidths(kFixedTableMeasure);
  // The numbers below all start from these widths, so the test stops here if measuring gave
  // others.
  ASSERT_EQ(model.baseWidths(), (std::vector<double>{400, 120}));
  // 400 + 4 + 120 in 300: the text column gives 224 of its 250 above 150.
  EXPECT_EQ(model.displayedWidths(300, false).columns, (std::vector<double>{176, 120}));
  // After a drag the column is held at the user's width: 350 + 4 + 120 = 474 does not fit in 300,
  // yet nothing shrinks.
  model.dragColumn(0, -50);
  EXPECT_EQ(model.displayedWidths(300, false).columns, (std::vector<double>{350, 120})) << "it scrolls";
  // Going from one row to two makes the widths due for measuring, which drops the drag and with it
  // the hold on the column.
  model.setData({{std::string(60, 'x')}, {"uno"}}, columns);  // measured again: it gives way again
  model.measureAutoWidths(kFixedTableMeasure);
  EXPECT_EQ(model.displayedWidths(300, false).columns, (std::vector<double>{176, 120}));
}

}  // namespace
}  // namespace tarvex
