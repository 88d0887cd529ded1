// SPDX-License-Identifier: MIT
#include "features/common/chart/line_chart_view.h"

#include <pangomm/layout.h>

#include <cmath>

#include "features/common/theme/component_css.h"
#include "presentation/theme/theme_tokens.h"

namespace tarvex {
namespace {

constexpr double kLabelGap = 6;

void setSource(const Cairo::RefPtr<Cairo::Context>& cr, Argb colour) {
  cr->set_source_rgba(redOf(colour) / 255.0, greenOf(colour) / 255.0, blueOf(colour) / 255.0,
                      alphaOf(colour) / 255.0);
}

}  // namespace

LineChartView::LineChartView() { set_name("line-chart"); }

void LineChartView::setData(LineChartData data) {
  data_ = std::move(data);
  queue_draw();
}

bool LineChartView::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double width = get_allocated_width();
  const double height = get_allocated_height();
  cr->rectangle(0, 0, width, height);
  cr->clip();
  const ChartPlotMapping mapping(data_, width, height);
  drawGrid(cr, mapping);
  drawLines(cr, mapping);
  drawLabels(cr, mapping);
  return true;
}

void LineChartView::drawGrid(const Cairo::RefPtr<Cairo::Context>& cr, const ChartPlotMapping& mapping) const {
  const Argb colour = data_.gridColour.value_or(themeColour("outline_variant", installedBrightness()));
  cr->save();
  setSource(cr, withOpacity(colour, 0.6));
  cr->set_line_width(1);
  const double right = mapping.plotLeft() + mapping.plotWidth();
  if (data_.horizontalGrid && data_.leftLabels.interval > 0) {
    for (double value : chartAxisTicks(data_.minY, data_.maxY, data_.leftLabels.interval)) {
      const double y = std::round(mapping.pixelY(value)) + 0.5;
      cr->move_to(mapping.plotLeft(), y);
      cr->line_to(right, y);
    }
  }
  if (data_.verticalGrid && data_.bottomLabels.interval > 0) {
    for (double value : chartAxisTicks(data_.minX, data_.maxX, data_.bottomLabels.interval)) {
      const double x = std::round(mapping.pixelX(value)) + 0.5;
      cr->move_to(x, mapping.plotTop());
      cr->line_to(x, mapping.plotTop() + mapping.plotHeight());
    }
  }
  cr->stroke();
  cr->restore();
}

void LineChartView::drawLines(const Cairo::RefPtr<Cairo::Context>& cr, const ChartPlotMapping& mapping) const {
  cr->save();
  // Points beyond the horizontal bounds still shape the line up to the plot's
  // sides; a line width above the top or below the bottom stays whole.
  cr->rectangle(mapping.plotLeft(), 0, mapping.plotWidth(), get_allocated_height());
  cr->clip();
  cr->set_line_join(Cairo::LINE_JOIN_ROUND);
  cr->set_line_cap(Cairo::LINE_CAP_ROUND);
  for (const ChartLine& line : data_.lines) {
    if (line.points.empty()) continue;
    if (line.fillBelow) {
      const double bottom = mapping.plotTop() + mapping.plotHeight();
      cr->move_to(mapping.pixelX(line.points.front().x), bottom);
      for (const ChartPoint& point : line.points) cr->line_to(mapping.pixelX(point.x), mapping.pixelY(point.y));
      cr->line_to(mapping.pixelX(line.points.back().x), bottom);
      cr->close_path();
      setSource(cr, *line.fillBelow);
      cr->fill();
    }
    for (const ChartPoint& point : line.points) cr->line_to(mapping.pixelX(point.x), mapping.pixelY(point.y));
    setSource(cr, line.colour);
    cr->set_line_width(line.width);
    cr->stroke();
    if (line.showDots) {
      for (const ChartPoint& point : line.points) {
        cr->arc(mapping.pixelX(point.x), mapping.pixelY(point.y), line.width + 1, 0, 2 * M_PI);
        cr->fill();
      }
    }
  }
  cr->restore();
}

void LineChartView::drawLabels(const Cairo::RefPtr<Cairo::Context>& cr, const ChartPlotMapping& mapping) {
  const Argb colour = themeColour("on_surface_variant", installedBrightness());
  auto layout = create_pango_layout("");
  Pango::FontDescription font("Poppins 9");
  font.set_absolute_size(10 * PANGO_SCALE);
  layout->set_font_description(font);
  setSource(cr, colour);
  if (data_.leftLabels.text) {
    for (double value : chartAxisTicks(data_.minY, data_.maxY, data_.leftLabels.interval)) {
      layout->set_text(data_.leftLabels.text(value));
      int w = 0;
      int h = 0;
      layout->get_pixel_size(w, h);
      cr->move_to(mapping.plotLeft() - kLabelGap - w, mapping.pixelY(value) - h / 2.0);
      layout->show_in_cairo_context(cr);
    }
  }
  if (data_.bottomLabels.text) {
    for (double value : chartAxisTicks(data_.minX, data_.maxX, data_.bottomLabels.interval)) {
      layout->set_text(data_.bottomLabels.text(value));
      int w = 0;
      int h = 0;
      layout->get_pixel_size(w, h);
      cr->move_to(mapping.pixelX(value) - w / 2.0, mapping.plotTop() + mapping.plotHeight() + kLabelGap / 2);
      layout->show_in_cairo_context(cr);
    }
  }
}

}  // namespace tarvex
