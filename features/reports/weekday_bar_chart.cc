// SPDX-License-Identifier: MIT
#include <gtkmm/drawingarea.h>
#include <gtkmm/tooltip.h>
#include <pangomm/layout.h>

#include <algorithm>

#include "core/l10n/app_localizations.h"
#include "features/common/color/colour_drawing.h"
#include "features/common/drawing/rounded_rectangle.h"
#include "features/common/theme/component_css.h"
#include "features/reports/report_charts.h"
#include "features/reports/report_tab_parts.h"
#include "presentation/reports/bar_chart_data.h"
#include "presentation/reports/report_texts.h"
#include "presentation/theme/theme_tokens.h"

namespace tarvex {
namespace {

// Draws sales by weekday as seven columns with a tooltip on each. WeekdayBarChart turns loaded
// data into columns through weekdayColumns, and WeekdayColumns keeps that list unchanged for
// drawing and for tooltips. Both split the width into seven equal parts, so a change to the column
// geometry belongs in on_draw and onQueryTooltip alike. Bar heights arrive ready in pixels and are
// not scaled to the widget.
constexpr int kWeekdayChartHeight = 200;
constexpr double kColumnInset = 3;
constexpr double kNameGap = 6;

// Seven columns, each a count label over a bar standing on the names' row;
// a bar's tooltip names the day, its takings and its sales.
class WeekdayColumns : public Gtk::DrawingArea {
 public:
  explicit WeekdayColumns(std::vector<WeekdayColumn> columns) : columns_(std::move(columns)) {
    set_name("weekday-columns");
    set_size_request(-1, kWeekdayChartHeight);
    // GTK emits query-tooltip only for widgets with this flag. The false below connects the
    // handler ahead of the default one.
    set_has_tooltip(true);
    signal_query_tooltip().connect(sigc::mem_fun(*this, &WeekdayColumns::onQueryTooltip), false);
  }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const ThemeBrightness brightness = installedBrightness();
    const Argb primary = themeColour("primary", brightness);
    const Argb muted = themeColour("on_surface_variant", brightness);
    const double width = get_allocated_width();
    const double columnWidth = width / 7;
    auto names = create_pango_layout("");
    Pango::FontDescription nameFont("Poppins SemiBold");
    nameFont.set_absolute_size(10 * PANGO_SCALE);
    names->set_font_description(nameFont);
    auto counts = create_pango_layout("");
    Pango::FontDescription countFont("Poppins");
    countFont.set_absolute_size(8 * PANGO_SCALE);
    counts->set_font_description(countFont);
    // A sample with a tall letter and a descender fixes the height of the names' row before any
    // bar is placed.
    names->set_text("Ag");
    int nameWidth = 0;
    int nameHeight = 0;
    names->get_pixel_size(nameWidth, nameHeight);
    // In a widget 200 high with names 15 high, the bars stand on 200 - 15 - 6 = 179, and a bar of
    // 100 starts at 79.
    const double barsBottom = get_allocated_height() - nameHeight - kNameGap;
    const auto l10n = currentL10n();
    for (std::size_t i = 0; i < columns_.size(); ++i) {
      const WeekdayColumn& column = columns_[i];
      const double left = i * columnWidth + kColumnInset;
      // The inset comes off both sides, so a column 70 wide holds a bar of 64. The floor of 1
      // avoids a negative width in columns narrower than 6.
      const double barWidth = std::max(1.0, columnWidth - 2 * kColumnInset);
      const double top = barsBottom - column.barHeight;
      roundedTopBar(cr, left, top, barWidth, column.barHeight);
      setSourceArgb(cr, column.weekend ? withOpacity(primary, 0.6) : primary);
      cr->fill();
      // Set outside the test because the day name below needs this colour even when there is no
      // count.
      setSourceArgb(cr, muted);
      // A day without sales gets no count label but keeps its name.
      if (column.count > 0) {
        counts->set_text(l10n->sArg0V(column.count));
        int w = 0;
        int h = 0;
        counts->get_pixel_size(w, h);
        cr->move_to(left + (barWidth - w) / 2, top - 2 - h);
        counts->show_in_cairo_context(cr);
      }
      names->set_text(column.name);
      int w = 0;
      int h = 0;
      names->get_pixel_size(w, h);
      cr->move_to(i * columnWidth + (columnWidth - w) / 2, barsBottom + kNameGap);
      names->show_in_cairo_context(cr);
    }
    return true;
  }

 private:
  static void roundedTopBar(const Cairo::RefPtr<Cairo::Context>& cr, double x, double y, double w, double h) {
    // The radius shrinks with the bar so that the corners neither overlap nor reach below its
    // foot: a height of 2 gives 2, and a height of 0 gives 0.
    const double r = std::min({4.0, w / 2, h});
    cr->begin_new_sub_path();
    cr->move_to(x, y + h);
    cr->line_to(x, y + r);
    // With y pointing down, this arc runs from the left side to the top and the next from the top
    // to the right side; cairo joins them with the top edge.
    cr->arc(x + r, y + r, r, M_PI, 1.5 * M_PI);
    cr->arc(x + w - r, y + r, r, 1.5 * M_PI, 2 * M_PI);
    cr->line_to(x + w, y + h);
    cr->close_path();
  }

  bool onQueryTooltip(int x, int, bool, const Glib::RefPtr<Gtk::Tooltip>& tooltip) {
    const double columnWidth = get_allocated_width() / 7.0;
    if (columnWidth <= 0) return false;
    // The clamp keeps the right edge in the last column: at 700 wide, x = 700 gives 7, which
    // becomes 6.
    const auto index = static_cast<std::size_t>(std::clamp(static_cast<int>(x / columnWidth), 0, 6));
    // Covers a list with fewer than seven entries.
    if (index >= columns_.size()) return false;
    const WeekdayColumn& column = columns_[index];
    tooltip->set_text(currentL10n()->sArg0Arg1CountVentas(column.name, reportMoney(column.total), column.count));
    return true;
  }

  std::vector<WeekdayColumn> columns_;
};

}  // namespace

WeekdayBarChart::WeekdayBarChart(const AsyncValue<std::vector<SalesWeekdayTotal>>& rows)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0) {
  set_name("weekday-bar-chart");
  const auto l10n = currentL10n();
  // The figure and the empty message share one height with the chart, so they ask for the same
  // space.
  pack_start(*figureOr(rows, std::string(l10n->sErrorAlCargarDatos()), kWeekdayChartHeight,
                       [&l10n](const std::vector<SalesWeekdayTotal>& data) -> Gtk::Widget* {
                         if (auto empty = weekdayEmptyMessage(data, *l10n))
                           return reportChartMessage(*empty, kWeekdayChartHeight);
                         return Gtk::make_managed<WeekdayColumns>(weekdayColumns(data, l10n->localeName()));
                       }),
             Gtk::PACK_SHRINK);
}

}  // namespace tarvex
