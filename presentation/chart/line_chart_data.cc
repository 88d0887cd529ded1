// SPDX-License-Identifier: MIT
#include "presentation/chart/line_chart_data.h"

#include <algorithm>
#include <cmath>

namespace tarvex {
namespace {

// Does the arithmetic between chart data and pixels: it maps values onto the plot, lists tick
// values, finds the points near a pointer and blends two charts. A ChartPlotMapping copies the
// bounds and margins when built, so a change of bounds or size needs a new one. chartTouchedPoints
// expects the mapping built from the same data, and chartBetween a pair that passes
// chartsMatchInShape, since it indexes both charts by the same positions.
constexpr int kChartMostTicks = 1000;

// A span of zero (a flat line, a single point) still maps to the plot.
double nonZeroSpan(double from, double to) { return to - from == 0 ? 1.0 : to - from; }

}  // namespace

ChartPlotMapping::ChartPlotMapping(const LineChartData& data, double width, double height)
    : minX_(data.minX),
      spanX_(nonZeroSpan(data.minX, data.maxX)),
      minY_(data.minY),
      spanY_(nonZeroSpan(data.minY, data.maxY)),
      left_(data.leftLabels.text ? data.leftLabels.reserved : 0),
      top_(data.topReserved),
      width_(std::max(0.0, width - left_)),
      height_(std::max(0.0, height - top_ - (data.bottomLabels.text ? data.bottomLabels.reserved : 0))) {}

double ChartPlotMapping::pixelX(double x) const { return left_ + (x - minX_) / spanX_ * width_; }

// Pixels count downwards, so minY lands on the plot's bottom edge and larger values rise towards
// top_.
double ChartPlotMapping::pixelY(double y) const { return top_ + height_ - (y - minY_) / spanY_ * height_; }

std::vector<double> chartAxisTicks(double from, double to, double interval) {
  std::vector<double> ticks;
  // The negated comparison also rejects a NaN interval, which interval <= 0 would let through.
  if (!(interval > 0) || !std::isfinite(from) || !std::isfinite(to)) return ticks;
  const double tolerance = interval * 1e-9;
  for (double k = std::ceil((from - tolerance) / interval);; k += 1) {
    // Multiplying a counter keeps rounding errors from adding up tick by tick. From 0.3 to 1 by
    // 0.25, k starts at ceil(1.2) = 2 and the ticks are 0.5, 0.75 and 1.
    const double value = k * interval;
    if (value > to + tolerance || static_cast<int>(ticks.size()) == kChartMostTicks) break;
    ticks.push_back(value);
  }
  return ticks;
}

std::vector<ChartTouchedPoint> chartTouchedPoints(const LineChartData& data, const ChartPlotMapping& mapping,
                                                  double pointerX, double threshold) {
  std::vector<ChartTouchedPoint> touched;
  for (std::size_t line = 0; line < data.lines.size(); ++line) {
    const auto& points = data.lines[line].points;
    std::optional<std::size_t> nearest;
    double distance = threshold;
    for (std::size_t i = 0; i < points.size(); ++i) {
      if (points[i].x < data.minX || points[i].x > data.maxX) continue;
      const double d = std::fabs(mapping.pixelX(points[i].x) - pointerX);
      // distance starts as the threshold and then holds the best so far; on a tie the later point
      // wins.
      if (d <= distance) {
        distance = d;
        nearest = i;
      }
    }
    if (nearest) touched.push_back({line, *nearest});
  }
  return touched;
}

bool chartsMatchInShape(const LineChartData& from, const LineChartData& to) {
  if (from.lines.size() != to.lines.size()) return false;
  for (std::size_t i = 0; i < to.lines.size(); ++i)
    if (from.lines[i].points.size() != to.lines[i].points.size()) return false;
  return true;
}

LineChartData chartBetween(const LineChartData& from, const LineChartData& to, double t) {
  const auto between = [t](double a, double b) { return a + (b - a) * t; };
  // Starting from a copy of the target means colours, labels and grid change at once; only points
  // and bounds are blended.
  LineChartData shown = to;
  for (std::size_t i = 0; i < shown.lines.size(); ++i) {
    for (std::size_t j = 0; j < shown.lines[i].points.size(); ++j) {
      const ChartPoint& a = from.lines[i].points[j];
      ChartPoint& b = shown.lines[i].points[j];
      b = ChartPoint{between(a.x, b.x), between(a.y, b.y)};
    }
  }
  shown.minX = between(from.minX, to.minX);
  shown.maxX = between(from.maxX, to.maxX);
  shown.minY = between(from.minY, to.minY);
  shown.maxY = between(from.maxY, to.maxY);
  return shown;
}

}  // namespace tarvex
