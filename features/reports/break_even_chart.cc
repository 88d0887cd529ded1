// SPDX-License-Identifier: MIT
#include <gtkmm/label.h>

#include <memory>

#include "core/l10n/app_localizations.h"
#include "features/common/icons/icon_glyph.h"
#include "features/common/theme/component_css.h"
#include "features/reports/report_charts.h"
#include "features/reports/report_icons.h"
#include "features/reports/report_tab_parts.h"
#include "presentation/reports/break_even_chart_data.h"

namespace tarvex {
namespace {

// Puts together the break-even figure: a line chart, its legend and a status strip saying whether
// the figures lie above or below break-even. The constructor hands the rows to dailyLineFigure()
// along with the chart data function, the empty message and a lambda that decorates the chart.
// That lambda works the status out of the same rows and passes it through breakEvenStrip(), so
// strip and lines describe the same data.
const ComponentCss breakEvenCss("break_even_chart", R"(
.break-even-status-text { font-size: 11px; font-weight: 600; }
)");

Gtk::Widget* breakEvenStrip(const BreakEvenStatus& status, const ReportChartColours& colours) {
  // status.above alone picks the colour, the widget name and the icon, so the three can't
  // disagree; the wording comes ready in status.text.
  const Argb colour = status.above ? colours.tertiary : colours.error;
  auto* strip = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  strip->set_name(status.above ? "break-even-status-above" : "break-even-status-below");
  strip->set_halign(Gtk::ALIGN_CENTER);
  tintBox(*strip, colour, 0.1, 8, "6px 12px");
  auto* icon = Gtk::make_managed<IconGlyph>(reportIcon(status.above ? "check_circle" : "warning_amber"), 16);
  setTextColour(*icon, colour);
  strip->pack_start(*icon, Gtk::PACK_SHRINK);
  auto* text = reportLabel(status.text, "break-even-status-text");
  text->set_name("break-even-status-text");
  // Lets a long status text break over several lines instead of widening the chart.
  text->set_line_wrap(true);
  setTextColour(*text, colour);
  strip->pack_start(*text, Gtk::PACK_SHRINK);
  return strip;
}

}  // namespace

BreakEvenChart::BreakEvenChart(const AsyncValue<std::vector<BreakEvenRow>>& rows)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0) {
  set_name("break-even-chart");
  pack_start(*dailyLineFigure(rows, 280, 200, breakEvenEmptyMessage, breakEvenChartData,
                              [](Gtk::Widget& chart, const std::vector<BreakEvenRow>& data,
                                 const ReportChartColours& colours) {
                                // Fetched inside the lambda rather than captured, so legend and
                                // status use the language current when the chart is decorated.
                                const auto l10n = currentL10n();
                                return chartOverLegend(chart, breakEvenLegend(colours, *l10n), 8,
                                                       breakEvenStrip(breakEvenStatus(data, *l10n), colours));
                              }),
             Gtk::PACK_SHRINK);
}

}  // namespace tarvex
