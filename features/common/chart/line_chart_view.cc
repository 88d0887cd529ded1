// SPDX-License-Identifier: MIT
#include "features/common/chart/line_chart_view.h"

#include <pangomm/layout.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>
#include <vector>

#include "features/common/drawing/rounded_rectangle.h"
#include "features/common/layout/clock_tween.h"

#include "features/common/theme/component_css.h"
#include "presentation/theme/theme_tokens.h"

namespace tarvex {
namespace {

// Draws a line chart with cairo and moves between charts of equal shape over a short time. setData
// keeps the wanted chart in target_; stepChange, run by frame ticks, writes a blend of from_ and
// target_ into data_. on_draw paints from data_ alone, with one mapping from values to pixels made
// per draw, so lines, labels and tooltip agree half-way through a change too. The pointer's x is
// kept apart from the chart data and picks the points for the tooltip.
constexpr double kLabelGap = 6;
constexpr double kChartChangeMs = 150;

// Cairo takes channels from 0 to 1, so a channel of 51 becomes 0.2.
void setSource(const Cairo::RefPtr<Cairo::Context>& cr, Argb colour) {
  cr->set_source_rgba(redOf(colour) / 255.0, greenOf(colour) / 255.0, blueOf(colour) / 255.0,
                      alphaOf(colour) / 255.0);
}

// The cubic path of a smooth line through the points: each segment's control
// points lie along the line between its neighbours, 0.35 of half their span.
void curvedPath(const Cairo::RefPtr<Cairo::Context>& cr, const std::vector<std::pair<double, double>>& pixels) {
  // For x = 0, 10, 30 the tangent at the middle point is (30 - 0) / 2 * 0.35 = 5.25. The first
  // curve therefore ends with a control point at 4.75 and the second starts with one at 15.25;
  // lying on one line through the point, they make the join smooth. The first tangent is zero, so
  // the first control point is the start itself.
  constexpr double kSmoothness = 0.35;
  cr->move_to(pixels.front().first, pixels.front().second);
  double tx = 0;
  double ty = 0;
  for (std::size_t i = 1; i < pixels.size(); ++i) {
    const auto& previous = pixels[i - 1];
    const auto& current = pixels[i];
    // The last point stands in as its own neighbour, so its tangent spans just the last segment.
    const auto& next = pixels[std::min(i + 1, pixels.size() - 1)];
    const double c1x = previous.first + tx;
    const double c1y = previous.second + ty;
    tx = (next.first - previous.first) / 2 * kSmoothness;
    ty = (next.second - previous.second) / 2 * kSmoothness;
    cr->curve_to(c1x, c1y, current.first - tx, current.second - ty, current.first, current.second);
  }
}

// Only builds the path, so that drawLines can fill one copy and stroke another. The line needs at
// least one point, because front() is undefined on an empty vector; drawLines skips empty lines
// for that reason. Two points are joined straight even when the line is marked as curved.
void linePath(const Cairo::RefPtr<Cairo::Context>& cr, const ChartLine& line, const ChartPlotMapping& mapping) {
  std::vector<std::pair<double, double>> pixels;
  for (const ChartPoint& point : line.points) pixels.emplace_back(mapping.pixelX(point.x), mapping.pixelY(point.y));
  if (line.curved && pixels.size() > 2) {
    curvedPath(cr, pixels);
    return;
  }
  cr->move_to(pixels.front().first, pixels.front().second);
  for (std::size_t i = 1; i < pixels.size(); ++i) cr->line_to(pixels[i].first, pixels[i].second);
}

}  // namespace

LineChartView::LineChartView(std::shared_ptr<Clock> clock) : clock_(std::move(clock)) {
  set_name("line-chart");
  // GTK sends a drawing area these events only when asked, and the tooltip needs both: motion to
  // follow the pointer, leave to vanish.
  add_events(Gdk::POINTER_MOTION_MASK | Gdk::LEAVE_NOTIFY_MASK);
}

void LineChartView::setData(LineChartData data) {
  // Worked out before data is moved into target_. The first chart is drawn at once, as data_ holds
  // only a default until then.
  const bool moves = given_ && chartsMatchInShape(data_, data);
  given_ = true;
  target_ = std::move(data);
  if (!moves) {
    // A change still under way has to stop here, or its next tick would overwrite data_ with a
    // blend from the old from_.
    ticks_.cancel();
    data_ = target_;
    queue_draw();
    return;
  }
  from_ = data_;  // from what is drawn, also half-way through a change
  changeStarted_ = clock_->now();
  ticks_ = animationFrames(clock_, [this] { stepChange(); });
  stepChange();
}

// Progress comes from the clock and not from a count of ticks, so slow frames don't stretch the
// change: 60 ms after the start t is 60 / 150 = 0.4, and a tick at 200 ms is clamped to 1.
void LineChartView::stepChange() {
  const double elapsed = std::chrono::duration<double, std::milli>(clock_->now() - changeStarted_).count();
  const double t = std::clamp(elapsed / kChartChangeMs, 0.0, 1.0);
  if (t >= 1) {
    ticks_.cancel();
    // Ends on the chart as given instead of a blend at 1, so no rounding is left in what is drawn.
    data_ = target_;
  } else {
    data_ = chartBetween(from_, target_, t);
  }
  queue_draw();
}

void LineChartView::touchAt(std::optional<double> x) {
  // A pointer moving straight up or down keeps its x and costs no redraw.
  if (pointerX_ == x) return;
  // Stored even when the chart has no tooltip function, so a later chart that has one finds the
  // pointer's place.
  pointerX_ = x;
  if (data_.tooltip) queue_draw();
}

bool LineChartView::on_motion_notify_event(GdkEventMotion* event) {
  touchAt(event->x);
  // False lets the event travel on to the widgets around the chart.
  return false;
}

bool LineChartView::on_leave_notify_event(GdkEventCrossing*) {
  touchAt(std::nullopt);
  return false;
}

bool LineChartView::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const double width = get_allocated_width();
  const double height = get_allocated_height();
  cr->rectangle(0, 0, width, height);
  cr->clip();
  const ChartPlotMapping mapping(data_, width, height);
  // Later steps paint over earlier ones, so the tooltip comes last and the grid first.
  drawGrid(cr, mapping);
  drawLines(cr, mapping);
  drawReferenceLines(cr, mapping);
  drawLabels(cr, mapping);
  drawTooltip(cr, mapping);
  return true;
}

void LineChartView::drawGrid(const Cairo::RefPtr<Cairo::Context>& cr, const ChartPlotMapping& mapping) const {
  cr->save();
  setSource(cr, data_.gridColour.value_or(withOpacity(themeColour("outline_variant", installedBrightness()), 0.6)));
  cr->set_line_width(data_.gridWidth);
  const double right = mapping.plotLeft() + mapping.plotWidth();
  // The grid follows the left labels' interval, whether or not those labels have a text function;
  // an interval of zero or less draws no lines.
  if (data_.horizontalGrid && data_.leftLabels.interval > 0) {
    for (double value : chartAxisTicks(data_.minY, data_.maxY, data_.leftLabels.interval)) {
      // A half pixel centres a 1 px line on a pixel row, so it stays sharp instead of spreading
      // over two: 37.3 becomes 37.5.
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
  // Both directions are stroked as one path, so a translucent colour isn't laid down twice where
  // lines cross.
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
      linePath(cr, line, mapping);
      // From the last point straight down to the plot's bottom, back beneath the first point, then
      // up again by close_path.
      cr->line_to(mapping.pixelX(line.points.back().x), bottom);
      cr->line_to(mapping.pixelX(line.points.front().x), bottom);
      cr->close_path();
      setSource(cr, *line.fillBelow);
      cr->fill();
    }
    // fill() has used up the path, and the outline must not include the sides and bottom edge
    // anyway, so it is built anew.
    linePath(cr, line, mapping);
    setSource(cr, line.colour);
    cr->set_line_width(line.width);
    // An empty dash list gives a solid line.
    cr->set_dash(line.dash, 0);
    cr->stroke();
    cr->unset_dash();
    if (line.showDots) {
      for (const ChartPoint& point : line.points) {
        // At a line width of 2 the radius is 3, against half a line of 1, so the dot stands out by
        // 2 px on each side. Each dot is filled before the next arc, which would otherwise be
        // joined to it by a line.
        cr->arc(mapping.pixelX(point.x), mapping.pixelY(point.y), line.width + 1, 0, 2 * M_PI);
        cr->fill();
      }
    }
  }
  cr->restore();
}

void LineChartView::drawReferenceLines(const Cairo::RefPtr<Cairo::Context>& cr, const ChartPlotMapping& mapping) {
  const double left = mapping.plotLeft();
  const double right = left + mapping.plotWidth();
  const double top = mapping.plotTop();
  const double bottom = top + mapping.plotHeight();
  cr->save();
  cr->set_line_cap(Cairo::LINE_CAP_BUTT);
  for (const ChartReferenceLine& line : data_.horizontalLines) {
    // Only the widget's edge clips here, so a value beyond the bounds would be drawn outside the
    // plot; one exactly on a bound is kept.
    if (line.value < data_.minY || line.value > data_.maxY) continue;
    const double y = mapping.pixelY(line.value);
    setSource(cr, line.colour);
    cr->set_line_width(line.width);
    cr->set_dash(line.dash, 0);
    cr->move_to(left, y);
    cr->line_to(right, y);
    cr->stroke();
    if (line.label.empty()) continue;
    auto layout = create_pango_layout(line.label);
    Pango::FontDescription font("Poppins");
    font.set_absolute_size(9 * PANGO_SCALE);
    layout->set_font_description(font);
    int w = 0;
    int h = 0;
    layout->get_pixel_size(w, h);
    setSource(cr, line.labelColour);
    // The label sits 1 px above its line, but never above the plot: with top = 10, y = 15 and h =
    // 12 it would start at 2, so it starts at 10 and overlaps the line.
    cr->move_to(right - 4 - w, std::max(top, y - h - 1));
    layout->show_in_cairo_context(cr);
  }
  for (const ChartReferenceLine& line : data_.verticalLines) {
    if (line.value < data_.minX || line.value > data_.maxX) continue;
    const double x = std::round(mapping.pixelX(line.value)) + 0.5;
    setSource(cr, line.colour);
    cr->set_line_width(line.width);
    cr->set_dash(line.dash, 0);
    cr->move_to(x, top);
    cr->line_to(x, bottom);
    cr->stroke();
  }
  cr->restore();
}

void LineChartView::drawTooltip(const Cairo::RefPtr<Cairo::Context>& cr, const ChartPlotMapping& mapping) {
  if (!data_.tooltip || !pointerX_) return;
  const auto touched = chartTouchedPoints(data_, mapping, *pointerX_);
  if (touched.empty()) return;
  std::string text;
  // Starting at the plot's bottom lets min find the highest touched point, above which the box is
  // placed.
  double topY = mapping.plotTop() + mapping.plotHeight();
  double x = 0;
  for (const ChartTouchedPoint& spot : touched) {
    const ChartPoint& point = data_.lines[spot.line].points[spot.point];
    if (!text.empty()) text += "\n";
    text += data_.tooltip(spot.line, spot.point);
    topY = std::min(topY, mapping.pixelY(point.y));
    x = mapping.pixelX(point.x);
  }
  const ThemeBrightness brightness = installedBrightness();
  auto layout = create_pango_layout(text);
  Pango::FontDescription font("Poppins Bold");
  font.set_absolute_size(10 * PANGO_SCALE);
  layout->set_font_description(font);
  layout->set_alignment(Pango::ALIGN_CENTER);
  // Text wraps at 88 px, which with 16 px of padding on each side makes a box of at most about 120
  // px. Shorter text gets a narrower box, sized from its measured width.
  layout->set_width((120 - 32) * PANGO_SCALE);
  layout->set_wrap(Pango::WRAP_WORD_CHAR);
  int w = 0;
  int h = 0;
  layout->get_pixel_size(w, h);
  const double boxWidth = w + 32;
  const double boxHeight = h + 16;
  const double width = get_allocated_width();
  const double height = get_allocated_height();
  // Centred on the point, then kept inside the widget: a 72 px box at x = 20 would start at -16
  // and starts at 0. The inner max keeps the upper limit from falling below 0, for which
  // std::clamp is undefined.
  const double boxX = std::clamp(x - boxWidth / 2, 0.0, std::max(0.0, width - boxWidth));
  const double boxY = std::clamp(topY - 16 - boxHeight, 0.0, std::max(0.0, height - boxHeight));
  cr->save();
  roundedRectanglePath(cr, boxX, boxY, boxWidth, boxHeight, 4);
  setSource(cr, themeColour("inverse_surface", brightness));
  cr->fill();
  setSource(cr, themeColour("on_inverse_surface", brightness));
  // A centred layout of a set width: its text starts at the layout's left edge.
  int inkLeft = 0;
  {
    Pango::Rectangle ink;
    Pango::Rectangle logical;
    layout->get_pixel_extents(ink, logical);
    // Text 40 px wide, centred in the 88 px layout, starts 24 px in. Taking that off below puts it
    // right at the box's padding.
    inkLeft = logical.get_x();
  }
  cr->move_to(boxX + 16 - inkLeft, boxY + 8);
  layout->show_in_cairo_context(cr);
  cr->restore();
}

void LineChartView::drawLabels(const Cairo::RefPtr<Cairo::Context>& cr, const ChartPlotMapping& mapping) {
  const Argb colour = themeColour("on_surface_variant", installedBrightness());
  auto layout = create_pango_layout("");
  Pango::FontDescription font("Poppins 9");
  font.set_absolute_size(10 * PANGO_SCALE);
  layout->set_font_description(font);
  setSource(cr, colour);
  // An axis's labels at its ticks, then at its bounds where these clear the
  // labels already placed by `clearance` along the axis. `origin` gives a
  // label's top left from its value and size.
  const auto drawAxis = [&](const ChartAxisLabels& axis, double from, double to, bool vertical, double clearance,
                            const auto& origin) {
    if (!axis.text) return;
    std::vector<double> values = chartAxisTicks(from, to, axis.interval);
    // Values before this index are ticks and are placed without a test; the bounds after it must
    // find room. A bound that is also a tick overlaps its own label and so isn't drawn twice.
    const std::size_t ticks = values.size();
    if (axis.atBounds) {
      values.push_back(from);
      values.push_back(to);
    }
    std::vector<std::pair<double, double>> placed;  // start and end pixels along the axis
    for (std::size_t i = 0; i < values.size(); ++i) {
      layout->set_text(axis.text(values[i]));
      int w = 0;
      int h = 0;
      layout->get_pixel_size(w, h);
      const auto [x, y] = origin(values[i], w, h);
      const double start = vertical ? y : x;
      const double end = start + (vertical ? h : w);
      // With a clearance of 4 and a label at 20 to 50, a bound's label at 52 to 80 is dropped,
      // since 52 < 54 and 84 > 20; one starting at 54 is kept.
      if (i >= ticks && std::any_of(placed.begin(), placed.end(), [&](const auto& p) {
            return start < p.second + clearance && end + clearance > p.first;
          }))
        continue;
      placed.emplace_back(start, end);
      cr->move_to(x, y);
      layout->show_in_cairo_context(cr);
    }
  };
  drawAxis(data_.leftLabels, data_.minY, data_.maxY, true, 0, [&](double value, int w, int h) {
    return std::pair<double, double>(mapping.plotLeft() - kLabelGap - w, mapping.pixelY(value) - h / 2.0);
  });
  drawAxis(data_.bottomLabels, data_.minX, data_.maxX, false, 4, [&](double value, int w, int) {
    return std::pair<double, double>(
        std::clamp(mapping.pixelX(value) - w / 2.0, 0.0, std::max(0.0, get_allocated_width() - w * 1.0)),
        mapping.plotTop() + mapping.plotHeight() + kLabelGap / 2);
  });
}

}  // namespace tarvex
