// SPDX-License-Identifier: MIT
#include "features/reports/report_chart_legends.h"

#include <gtkmm/label.h>

#include <algorithm>
#include <cmath>

#include "features/common/color/colour_drawing.h"
#include "features/common/currency/currency_text.h"
#include "features/common/theme/component_css.h"
#include "presentation/reports/donut_chart_data.h"

namespace tarvex {
namespace {

// Builds the legend pieces of the report charts. ReportChartLegend turns each entry into a small
// box of mark and label, and its place override computes where those boxes go for a given width,
// breaking them into centred lines. DonutLegendItem reuses the same mark and label helpers, but
// stacks an amount and a share under the label. All child widgets are managed, so the box or
// layout they are added to owns them.
constexpr int kLegendEntryGap = 12;
constexpr int kLegendLineGap = 6;

// The names after @ are GTK named colours, which the theme in force has to define.
const ComponentCss chartLegendsCss("report_chart_legends", R"(
.report-chart-legend-label { font-size: 10px; color: @on_surface_variant; }
.donut-legend-label { font-size: 12px; color: @on_surface; }
.donut-legend-value { font-size: 12px; font-weight: 600; color: @on_surface; }
.donut-legend-share { font-size: 11px; color: @on_surface_variant; }
)");


Gtk::Label* legendText(const std::string& text, const char* cssClass) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->get_style_context()->add_class(cssClass);
  label->set_xalign(0);
  return label;
}

}  // namespace

LegendMark::LegendMark(Argb colour, bool dashed, int size) : colour_(colour), dashed_(dashed) {
  // The dashed width of 16 is exactly what on_draw paints: bars 4 wide starting at 0, 6 and 12,
  // the last ending at 16. A change to the bars needs a change here.
  set_size_request(dashed ? 16 : size, size);
  // Centring keeps the mark at its requested height; the default fill would stretch it to the
  // height of the label beside it.
  set_valign(Gtk::ALIGN_CENTER);
}

bool LegendMark::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double width = get_allocated_width();
  const double height = get_allocated_height();
  setSourceArgb(cr, colour_);
  if (dashed_) {
    // Rounding puts the bar on a whole pixel when the height is odd: a height of 9 gives 3.5,
    // drawn from 4 to 6. The three rectangles join one path, filled once below.
    for (int i = 0; i < 3; ++i) cr->rectangle(i * 6, std::round(height / 2 - 1), 4, 2);
  } else {
    // The smaller side sets the radius, so the dot stays round if the mark is given more width
    // than height.
    cr->arc(width / 2, height / 2, std::min(width, height) / 2, 0, 2 * M_PI);
  }
  cr->fill();
  return true;
}


ReportChartLegend::ReportChartLegend(const std::vector<ChartLegendEntry>& entries) {
  set_name("report-chart-legend");
  for (const ChartLegendEntry& entry : entries) {
    auto* item = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
    item->pack_start(*Gtk::make_managed<LegendMark>(entry.colour, entry.dashed, 8), Gtk::PACK_SHRINK);
    auto* label = legendText(entry.label, "report-chart-legend-label");
    label->set_name("report-chart-legend-label");
    item->pack_start(*label, Gtk::PACK_SHRINK);
    item->show_all();
    append(*item);
  }
}

// Fills lines from the left and centres each one when it closes. With width 100 and entries 40, 30
// and 30 wide, all 12 high, the first two take 40 + 12 + 30 = 82 and shift right by 9. The third
// would reach 124, so it starts a new line at y 18 and shifts by 35; the returned height is 30.
int ReportChartLegend::place(int width, std::vector<Placement>& placements) const {
  int y = 0;
  std::size_t lineStart = placements.size();
  int lineWidth = 0;
  int lineHeight = 0;
  // Reads the line's state by reference, so it has to run before y, lineStart, lineWidth and
  // lineHeight are moved on. Only now are the line's full width and height known, which is why x
  // is corrected and y set here.
  const auto closeLine = [&] {
    const int offset = std::max(0, (width - lineWidth) / 2);
    for (std::size_t i = lineStart; i < placements.size(); ++i) {
      placements[i].x += offset;
      placements[i].y = y + (lineHeight - placements[i].height) / 2;
    }
  };
  for (Gtk::Widget* item : items()) {
    // Capping at the available width lets an entry wider than the whole legend still take a line
    // of its own; its height is then measured at that reduced width.
    const int w = std::min(width, naturalWidth(*item));
    const int h = heightFor(*item, w);
    // The first test keeps an empty line from being closed, so the first entry never leaves a
    // blank line above it.
    if (lineWidth > 0 && lineWidth + kLegendEntryGap + w > width) {
      closeLine();
      y += lineHeight + kLegendLineGap;
      lineStart = placements.size();
      lineWidth = 0;
      lineHeight = 0;
    }
    const int x = lineWidth == 0 ? 0 : lineWidth + kLegendEntryGap;
    placements.push_back({item, x, 0, w, h});
    lineWidth = x + w;
    lineHeight = std::max(lineHeight, h);
  }
  // The loop closes a line only when the next entry overflows it, so the last line is still open
  // here.
  closeLine();
  return items().empty() ? 0 : y + lineHeight;
}

DonutLegendItem::DonutLegendItem(ProviderContainer& container, Argb colour, const std::string& label, double value,
                                 double total)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 2) {
  auto* head = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  head->pack_start(*Gtk::make_managed<LegendMark>(colour, false, 10), Gtk::PACK_SHRINK);
  auto* name = legendText(label, "donut-legend-label");
  name->set_ellipsize(Pango::ELLIPSIZE_END);
  // The label may be cut off with an ellipsis; the tooltip keeps its full text reachable.
  name->set_tooltip_text(label);
  head->pack_start(*name, Gtk::PACK_EXPAND_WIDGET);
  pack_start(*head, Gtk::PACK_SHRINK);
  auto* amounts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  // 18 is the dot's 10 plus the head's spacing of 8, which lines the amounts up under the label.
  amounts->set_margin_start(18);
  amounts->pack_start(*Gtk::make_managed<CurrencyText>(
                          container, value, CurrencyText::Options{.prefix = "$", .textClass = "donut-legend-value"}),
                      Gtk::PACK_SHRINK);
  auto* share = legendText(donutLegendShare(value, total), "donut-legend-share");
  share->set_name("donut-legend-share");
  amounts->pack_start(*share, Gtk::PACK_SHRINK);
  pack_start(*amounts, Gtk::PACK_SHRINK);
}

}  // namespace tarvex
