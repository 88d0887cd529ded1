// SPDX-License-Identifier: MIT
#include <gtest/gtest.h>
#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include "features/common/icons/icon_glyph.h"
#include "features/common/kpi/detail_cells.h"
#include "features/common/kpi/kpi_card.h"
#include "features/common/layout/shrink_to_fit_label.h"
#include "features/common/kpi/responsive_kpi_grid.h"
#include "features/common/theme/component_css.h"
#include "features/support/frame_wait.h"
#include "features/support/widget_harness.h"
#include "presentation/icons/icon_codes.h"
#include "presentation/layout/kpi_grid_layout.h"

namespace tarvex {
namespace {

using widgettest::allocationInWindow;
using widgettest::findAs;
using widgettest::findByName;
using widgettest::TestWindow;

// Returns a managed box that the caller must add to a container, which then owns it together with
// the card inside. The name carries the index, so tile 3 is found as "kpi-tile-3".
Gtk::Widget* figureTile(int index, const std::string& title, const std::string& value) {
  // The card's own CSS margin lies inside the slot: the slot is the outer box's.
  auto* slot = Gtk::make_managed<Gtk::Box>();
  slot->set_name("kpi-tile-" + std::to_string(index));
  auto* tile = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  tile->get_style_context()->add_class("tarvex-card");
  tile->set_border_width(12);
  slot->pack_start(*tile, Gtk::PACK_EXPAND_WIDGET);
  auto* caption = Gtk::make_managed<Gtk::Label>(title);
  caption->set_xalign(0);
  caption->get_style_context()->add_class("label-medium");
  auto* figure = Gtk::make_managed<Gtk::Label>(value);
  figure->set_xalign(0);
  figure->get_style_context()->add_class("headline-medium");
  tile->pack_start(*caption, Gtk::PACK_SHRINK);
  tile->pack_start(*figure, Gtk::PACK_SHRINK);
  // GTK 3 widgets start hidden and a hidden tile gets no space, so the card and its labels are
  // shown here with the slot.
  slot->show_all();
  return slot;
}

// The window is built with the asked width before the constructor body runs. The grid is declared
// after it and is therefore destroyed first, leaving the window while that still exists.
struct KpiScene {
  TestWindow window;
  ResponsiveKpiGrid grid;
  explicit KpiScene(int width) : window(width, 400) {
    // Installed before the tiles are laid out, since the style classes decide the fonts and
    // margins and so the heights measured below.
    installAppTheme(ThemeBrightness::light);
    const char* titles[] = {"Ventas", "Tickets", "Promedio", "Costo", "Ganancia"};
    const char* values[] = {"$12,480.00", "318", "$39.25", "$7,112.40", "$5,367.60"};
    for (int i = 0; i < 5; ++i) grid.append(*figureTile(i, titles[i], values[i]));
    // Keeps the grid at the height its rows need. Stretched over the 400 pixels of the window, the
    // rows could lie further apart than the gap.
    grid.set_valign(Gtk::ALIGN_START);
    window.show(grid);
  }
  // Looks the tile up on each call, so after a resize it reads the new place. The index must be 0
  // to 4, as the result of the search is used unchecked.
  Gdk::Rectangle tile(int index) { return allocationInWindow(*findByName(window.window(), "kpi-tile-" + std::to_string(index))); }
};

TEST(ResponsiveKpiGrid, FiveTilesTakeTheSlotsOfTheirWidth) {
  for (int width : {800, 500, 1200}) {
    KpiScene scene(width);
    // The expected places come from the layout function itself, so the test checks that the widget
    // puts its tiles where that function says, at each width.
    const auto slots = kpiGridSlots(5, width);
    std::vector<int> rowTops;
    for (int i = 0; i < 5; ++i) {
      const Gdk::Rectangle tile = scene.tile(i);
      EXPECT_EQ(tile.get_x(), slots[i].x) << width << " tile " << i;
      EXPECT_EQ(tile.get_width(), slots[i].width) << width << " tile " << i;
      // The first tile of a row records the top that the others must share. With rowTops empty,
      // tile 0 of row 0 is recorded; the next entry waits for the first tile with row 1. This
      // relies on the slots coming in row order.
      if (static_cast<int>(rowTops.size()) == slots[i].row) rowTops.push_back(tile.get_y());
      EXPECT_EQ(tile.get_y(), rowTops[slots[i].row]) << width << " tile " << i;
    }
    // The distance between two row tops is one tile plus the gap. Tile 0 can stand for every row
    // because all tiles have the same two lines in the same styles.
    for (std::size_t row = 1; row < rowTops.size(); ++row)
      EXPECT_EQ(rowTops[row] - rowTops[row - 1], scene.tile(0).get_height() + kKpiGridGap) << width;
    if (width == 800) widgettest::saveScreenshot(scene.window.window(), "kpi_grid.png");
  }
  // The rows follow a resize.
  KpiScene scene(1200);
  // At 1200 the first and the last tile share a row. At 500 the last one is alone on its row,
  // below tile 2, and takes the full 500.
  EXPECT_EQ(scene.tile(4).get_y(), scene.tile(0).get_y());
  scene.window.resize(500, 400);
  EXPECT_EQ(scene.tile(4).get_width(), 500);
  EXPECT_GT(scene.tile(4).get_y(), scene.tile(2).get_y());
}

TEST(DetailGrid, CellsTwoToARowTheOddOneAloneAndStriped) {
  TestWindow window(600, 300);
  installAppTheme(ThemeBrightness::light);
  Gtk::Box page(Gtk::ORIENTATION_VERTICAL, 8);
  page.set_border_width(12);
  auto* hero = Gtk::make_managed<DetailHero>(*Gtk::make_managed<IconGlyph>(IconCodes::person, 32),
                                             *Gtk::make_managed<Gtk::Label>("Gasto #0042"));
  // Three cells make two rows, 2 and 1, so one grid shows both the full row and the odd cell.
  auto* grid = Gtk::make_managed<DetailGrid>(std::vector<Gtk::Widget*>{
      Gtk::make_managed<DetailCell>(DetailCell::Options{.icon = IconCodes::person, .label = "Usuario", .value = "Ana"}),
      Gtk::make_managed<DetailCell>(
          DetailCell::Options{.icon = IconCodes::check, .label = "Monto", .value = "$40.00", .valueColour = "text_success"}),
      Gtk::make_managed<DetailCell>(DetailCell::Options{.icon = IconCodes::edit, .label = "Nota"}),
  });
  page.pack_start(*hero, Gtk::PACK_SHRINK);
  page.pack_start(*grid, Gtk::PACK_SHRINK);
  window.show(page);

  const auto rows = widgettest::childrenOf(*grid);
  ASSERT_EQ(rows.size(), 2u);
  // Striping goes by row and not by cell: the first row is plain and the second striped.
  EXPECT_FALSE(rows[0]->get_style_context()->has_class("striped"));
  EXPECT_TRUE(rows[1]->get_style_context()->has_class("striped"));
  const auto first = widgettest::childrenOf(*rows[0]);
  const auto second = widgettest::childrenOf(*rows[1]);
  ASSERT_EQ(first.size(), 2u);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(allocationInWindow(*rows[1]).get_width(), allocationInWindow(*grid).get_width());
  // The space from the bottom of the first row to the top of the second is 4 pixels; between two
  // cells of one row it is 20.
  EXPECT_EQ(allocationInWindow(*rows[1]).get_y() - (allocationInWindow(*rows[0]).get_y() + rows[0]->get_allocated_height()), 4);
  EXPECT_EQ(allocationInWindow(*first[1]).get_x() - (allocationInWindow(*first[0]).get_x() + first[0]->get_allocated_width()), 20);
  EXPECT_EQ(first[0]->get_allocated_width(), first[1]->get_allocated_width());
  // Two equal cells of width w leave 20 pixels between them, so a lone cell that fills its row has
  // at least 2w + 20 and must be wider than 2w.
  EXPECT_GT(second[0]->get_allocated_width(), first[0]->get_allocated_width() * 2);

  // No value: the label over an empty line.
  auto* emptyValue = findAs<Gtk::Label>(*second[0], "detail-cell-value");
  ASSERT_NE(emptyValue, nullptr);
  EXPECT_EQ(emptyValue->get_text(), "");
  // An empty label still has the height of one text line, which keeps a cell without a value as
  // tall as its neighbours' layout expects.
  EXPECT_GT(emptyValue->get_allocated_height(), 10);
  EXPECT_EQ(findAs<Gtk::Label>(*second[0], "detail-cell-label")->get_text(), "Nota");
  // The colour must be a name like "text_success" above. Text with a semicolon or a brace is
  // refused by the constructor, before any widget is shown.
  EXPECT_THROW(DetailCell(DetailCell::Options{.label = "x", .value = "y", .valueColour = "red; }"}), std::invalid_argument);
}

}  // namespace
}  // namespace tarvex

namespace tarvex {
namespace {

// A figure wider than its card is drawn smaller on its one line; one that
// fits keeps its size. The card keeps the width its caller gives it.
TEST(KpiCard, AFigureTooWideForTheCardShrinksOnOneLineAndANarrowOneKeepsItsSize) {
  installAppTheme(ThemeBrightness::light);
  struct Case {
    std::string value;
    bool shrinks;
  };
  // Both figures get the same 220 pixel window, so only the length of the text decides whether it
  // shrinks.
  for (const Case& c : {Case{"$12.50", false}, Case{"$1,234,567,890,123.45 / $9,876,543,210.00", true}}) {
    TestWindow window(220, 200);
    Gtk::Box column(Gtk::ORIENTATION_VERTICAL);
    auto* card = Gtk::make_managed<KpiCard>(nullptr, KpiCard::Options{.title = "Ventas", .value = c.value, .icon = 0});
    column.pack_start(*card, Gtk::PACK_SHRINK);
    window.show(column);
    auto* value = findAs<ShrinkToFitLabel>(window.window(), "kpi-card-value");
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->get_text(), c.value);
    // One line is checked apart from the scale, because a wrapped figure would also fit the width
    // without being drawn smaller.
    EXPECT_EQ(value->get_layout()->get_line_count(), 1);
    // A plain GTK label asks for the width of its whole text and would push the card past the
    // window. The long figure must not do that.
    EXPECT_LE(card->get_allocated_width(), 220);
    if (c.shrinks) {
      widgettest::saveScreenshot(window.window(), "kpi_card_shrunk_figure.png");
      EXPECT_LT(value->scale(), 1.0);
      // The lower bound catches a figure scaled down to almost nothing, which would pass the check
      // above.
      EXPECT_GT(value->scale(), 0.2);
    } else {
      EXPECT_DOUBLE_EQ(value->scale(), 1.0);
    }
  }
}

}  // namespace
}  // namespace tarvex
