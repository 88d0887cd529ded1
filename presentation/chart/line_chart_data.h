// SPDX-License-Identifier: MIT
#pragma once
// What a line chart draws: lines of (x, y) points inside given bounds, the
// axes' labels and the grid. A screen builds one for each visible range of
// its chart; the view draws it and clips whatever lies outside the bounds.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "presentation/theme/argb_colour.h"

namespace tarvex {

struct ChartPoint {
  double x = 0;
  double y = 0;
  bool operator==(const ChartPoint&) const = default;
};

struct ChartLine {
  std::vector<ChartPoint> points;
  Argb colour = 0;
  double width = 2.5;
  /// A filled area between the line and the bottom bound, in this colour.
  std::optional<Argb> fillBelow;
  /// A dot on every point.
  bool showDots = false;
  /// Lengths drawn and skipped in turn; a solid line when empty.
  std::vector<double> dash{};
  /// A smooth curve through the points instead of straight segments.
  bool curved = false;
};

/// A straight line across the whole plot at one value: horizontal at a y
/// value, vertical at an x value.
struct ChartReferenceLine {
  double value = 0;
  Argb colour = 0;
  double width = 1;
  std::vector<double> dash{};
  /// Drawn above the line's right end (horizontal lines only).
  std::string label{};
  Argb labelColour = 0;
};

/// The labels of one axis: a text for each value `interval` apart (from the
/// first multiple of it inside the bounds); no labels without a function.
struct ChartAxisLabels {
  std::function<std::string(double)> text;
  double interval = 1;
  /// The room the labels take beside (left axis) or under (bottom axis) the plot.
  double reserved = 0;
  /// Labels at both bounds as well, where they do not overlap another label.
  bool atBounds = false;
};

struct LineChartData {
  std::vector<ChartLine> lines;
  double minX = 0;
  double maxX = 1;
  double minY = 0;
  double maxY = 1;
  ChartAxisLabels leftLabels;
  ChartAxisLabels bottomLabels;
  /// Room above the plot (for the top label's upper half).
  double topReserved = 0;
  /// Horizontal grid lines at each left label's value; vertical ones at each
  /// bottom label's value.
  bool horizontalGrid = true;
  bool verticalGrid = false;
  /// The grid's colour; the theme's outline variant when absent.
  std::optional<Argb> gridColour;
  double gridWidth = 1;
  std::vector<ChartReferenceLine> horizontalLines{};
  std::vector<ChartReferenceLine> verticalLines{};
  /// The tooltip's text for a touched point (line, point index); no tooltip without it.
  std::function<std::string(std::size_t line, std::size_t point)> tooltip{};
};

/// The points a pointer at pixel x touches: per line, the point nearest to it
/// horizontally when within `threshold` pixels, in the order of the lines.
struct ChartTouchedPoint {
  std::size_t line = 0;
  std::size_t point = 0;
  bool operator==(const ChartTouchedPoint&) const = default;
};

/// Where the data lands on the drawing: the plot is the given area less the
/// labels' room on the left and at the bottom.
class ChartPlotMapping {
 public:
  ChartPlotMapping(const LineChartData& data, double width, double height);

  double plotLeft() const { return left_; }
  double plotTop() const { return top_; }
  double plotWidth() const { return width_; }
  double plotHeight() const { return height_; }

  double pixelX(double x) const;
  double pixelY(double y) const;

 private:
  double minX_, spanX_, minY_, spanY_;
  double left_, top_, width_, height_;
};

/// The values `interval` apart from the first multiple of it at or after
/// `from` up to `to` (a small tolerance at both ends); none for an interval
/// that is not positive. At most 1000 of them.
std::vector<double> chartAxisTicks(double from, double to, double interval);

std::vector<ChartTouchedPoint> chartTouchedPoints(const LineChartData& data, const ChartPlotMapping& mapping,
                                                  double pointerX, double threshold = 10);

/// Whether a change from one chart to the other can move its points: as
/// many lines, each with as many points.
bool chartsMatchInShape(const LineChartData& from, const LineChartData& to);
/// `to` with its points and bounds `t` (0…1) of the way from those of `from`
/// (which must match it in shape).
LineChartData chartBetween(const LineChartData& from, const LineChartData& to, double t);

}  // namespace tarvex
