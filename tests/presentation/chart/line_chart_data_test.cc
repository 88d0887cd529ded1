// SPDX-License-Identifier: MIT
#include "presentation/chart/line_chart_data.h"

#include <gtest/gtest.h>

namespace tarvex {
namespace {

// Fixes the arithmetic that places chart values on screen. A mapping takes the chart's bounds and
// the widget's size, sets aside the room of the labels, and turns x and y values into pixels, with
// y growing downwards. The tick function is independent of it and lists the axis values to label.
TEST(ChartPlotMapping, MapsTheBoundsOntoThePlotLessTheLabelsRoom) {
  LineChartData data;
  data.minX = 24;
  data.maxX = 30;
  data.maxY = 200;
  data.leftLabels = {[](double v) { return std::to_string(static_cast<int>(v)); }, 50, 40};
  data.bottomLabels = {[](double v) { return std::to_string(static_cast<int>(v)); }, 1, 20};
  const ChartPlotMapping mapping(data, 640, 220);
  EXPECT_DOUBLE_EQ(mapping.plotLeft(), 40);
  EXPECT_DOUBLE_EQ(mapping.plotWidth(), 600);
  EXPECT_DOUBLE_EQ(mapping.plotHeight(), 200);
  EXPECT_DOUBLE_EQ(mapping.pixelX(24), 40);
  EXPECT_DOUBLE_EQ(mapping.pixelX(30), 640);
  // The mapping doesn't clamp: (21 − 24) ÷ 6 × 600 + 40 = −260.
  EXPECT_DOUBLE_EQ(mapping.pixelX(21), -260);  // outside: the view clips it
  EXPECT_DOUBLE_EQ(mapping.pixelY(0), 200);
  EXPECT_DOUBLE_EQ(mapping.pixelY(200), 0);
  EXPECT_DOUBLE_EQ(mapping.pixelY(50), 150);

  data.topReserved = 10;
  // Reserved room moves the top of the plot down and leaves its bottom at 200, so only the height
  // shrinks.
  const ChartPlotMapping roomAbove(data, 640, 220);
  EXPECT_DOUBLE_EQ(roomAbove.plotTop(), 10);
  EXPECT_DOUBLE_EQ(roomAbove.plotHeight(), 190);
  EXPECT_DOUBLE_EQ(roomAbove.pixelY(200), 10);
  EXPECT_DOUBLE_EQ(roomAbove.pixelY(0), 200);

  // No labels take no room; a flat range still maps.
  LineChartData flat;
  // A range of zero width cannot be divided by; its value lands on the left edge and on the
  // bottom.
  flat.minX = flat.maxX = 3;
  flat.minY = flat.maxY = 5;
  const ChartPlotMapping bare(flat, 100, 50);
  EXPECT_DOUBLE_EQ(bare.plotLeft(), 0);
  EXPECT_DOUBLE_EQ(bare.pixelX(3), 0);
  EXPECT_DOUBLE_EQ(bare.pixelY(5), 50);
}

TEST(ChartAxisTicks, FromTheFirstMultipleInsideTheRange) {
  struct Case {
    double from, to, interval;
    std::vector<double> ticks;
  };
  // In floating point 0.3 ÷ 0.1 falls just below 3, so plain truncation would lose the last tick.
  // A reversed range or a zero interval gives no ticks.
  const Case cases[] = {
      {21.48, 26.09, 1, {22, 23, 24, 25, 26}},
      {24, 30, 2, {24, 26, 28, 30}},
      {0, 200, 50, {0, 50, 100, 150, 200}},
      {-0.5, 0.5, 0.5, {-0.5, 0, 0.5}},
      {0, 0.3, 0.1, {0, 0.1, 0.2, 0.3}},  // 0.3 kept despite rounding
      {5, 4, 1, {}},
      {0, 10, 0, {}},
  };
  for (const Case& c : cases) {
    const auto ticks = chartAxisTicks(c.from, c.to, c.interval);
    ASSERT_EQ(ticks.size(), c.ticks.size()) << c.from << "…" << c.to;
    for (std::size_t i = 0; i < ticks.size(); ++i) EXPECT_NEAR(ticks[i], c.ticks[i], 1e-9);
  }
  // The list stops at 1000 ticks, where this range would otherwise ask for a billion.
  EXPECT_EQ(chartAxisTicks(0, 1e9, 1).size(), 1000u);
}

}  // namespace
}  // namespace tarvex
