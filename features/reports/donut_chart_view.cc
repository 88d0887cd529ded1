// SPDX-License-Identifier: MIT
#include "features/reports/donut_chart_view.h"

#include <pangomm/layout.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "features/common/color/colour_drawing.h"
#include "features/common/layout/clock_tween.h"
#include "presentation/reports/report_chart_data.h"

namespace tarvex {
namespace {

// Draws a donut chart whose slices grow from nothing to their full sweep. The constructor starts
// frame ticks that derive grown_ from the time passed and queue a redraw, and on_draw() multiplies
// each sweep by it. The ring is drawn in a group of its own, and the percentages follow once
// grown_ reaches 1.
constexpr double kHoleRadius = 40;
constexpr double kSliceRadius = 50;
constexpr double kSliceGap = 2;
constexpr double kDonutGrowMs = 150;

}  // namespace

// started_ reads the member clock_, since the parameter has been moved from by then; clock_ must
// therefore stay declared before started_.
DonutChartView::DonutChartView(DonutChart chart, std::shared_ptr<Clock> clock)
    : chart_(std::move(chart)), clock_(std::move(clock)), started_(clock_->now()) {
  set_name("donut-chart");
  set_size_request(2 * (kHoleRadius + kSliceRadius) * 0.6, 2 * (kHoleRadius + kSliceRadius) * 0.6);
  ticks_ = animationFrames(clock_, [this] {
    const double elapsed = std::chrono::duration<double, std::milli>(clock_->now() - started_).count();
    // After 75 ms grown_ is 0.5. The clamp stops a late frame from drawing past the full ring, and
    // at 1 the ticks are cancelled.
    grown_ = std::clamp(elapsed / kDonutGrowMs, 0.0, 1.0);
    if (grown_ >= 1) ticks_.cancel();
    queue_draw();
  });
}

bool DonutChartView::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  // Written as a negated comparison so that a NaN total is turned away too, before it is used as a
  // divisor.
  if (!(chart_.total > 0) || grown_ <= 0) return true;
  const double width = get_allocated_width();
  const double height = get_allocated_height();
  const double cx = width / 2;
  const double cy = height / 2;
  // Shrinks the ring to fit but doesn't enlarge it: an area of 108 by 108 gives 54 / 90 = 0.6,
  // hence radii of 24 and 54.
  const double scale = std::min(1.0, std::min(width, height) / 2 / (kHoleRadius + kSliceRadius));
  const double inner = kHoleRadius * scale;
  const double outer = (kHoleRadius + kSliceRadius) * scale;
  std::vector<const DonutSlice*> shown;
  for (const DonutSlice& slice : chart_.slices)
    if (slice.value > 0) shown.push_back(&slice);

  // The gaps are cut with the clear operator, which in this group erases slice colour only and
  // leaves what lies behind the widget untouched.
  cr->push_group();
  double angle = -M_PI / 2;
  std::vector<double> boundaries;
  for (const DonutSlice* slice : shown) {
    // A value of 25 out of 100 halfway through the growth sweeps 0.25 * 360 * 0.5 = 45 degrees.
    const double sweep = slice->value / chart_.total * 2 * M_PI * grown_;
    cr->begin_new_sub_path();
    cr->arc(cx, cy, outer, angle, angle + sweep);
    cr->arc_negative(cx, cy, inner, angle + sweep, angle);
    cr->close_path();
    setSourceArgb(cr, slice->colour);
    cr->fill();
    boundaries.push_back(angle);
    angle += sweep;
  }
  // A single slice makes a closed ring, where a cut would leave a seam with no neighbour.
  if (shown.size() > 1) {
    // The gap between slices: a strip along each boundary cut out of the ring.
    cr->set_operator(Cairo::OPERATOR_CLEAR);
    cr->set_line_width(kSliceGap);
    for (double boundary : boundaries) {
      cr->move_to(cx + std::cos(boundary) * (inner - 1), cy + std::sin(boundary) * (inner - 1));
      cr->line_to(cx + std::cos(boundary) * (outer + 1), cy + std::sin(boundary) * (outer + 1));
    }
    cr->stroke();
    cr->set_operator(Cairo::OPERATOR_OVER);
  }
  cr->pop_group_to_source();
  cr->paint();
  if (grown_ < 1) return true;  // the shares are written once the slices are in place

  auto layout = create_pango_layout("");
  Pango::FontDescription font("Poppins Bold");
  font.set_absolute_size(12 * PANGO_SCALE);
  layout->set_font_description(font);
  angle = -M_PI / 2;
  for (const DonutSlice* slice : shown) {
    const double sweep = slice->value / chart_.total * 2 * M_PI;
    const double middle = angle + sweep / 2;
    const double radius = (inner + outer) / 2;
    layout->set_text(wholePercentText(slice->value, chart_.total));
    int w = 0;
    int h = 0;
    layout->get_pixel_size(w, h);
    setSourceArgb(cr, onColorFor(slice->colour));
    // Moves back by half the text's size, so the share is centred on the slice's middle angle,
    // halfway across the ring.
    cr->move_to(cx + std::cos(middle) * radius - w / 2.0, cy + std::sin(middle) * radius - h / 2.0);
    layout->show_in_cairo_context(cr);
    angle += sweep;
  }
  return true;
}

}  // namespace tarvex
