// SPDX-License-Identifier: MIT
#include "features/reports/chart_split.h"

#include <algorithm>

namespace tarvex {
namespace {

// Lays a chart and its legend out in one of two arrangements, chosen anew by place() from the
// width it is given. The choice is kept in sideBySide_, which is mutable because place() is const,
// so isSideBySide() tells the result of the latest call.
constexpr int kSideBySideWidth = 440;
constexpr int kRowGap = 12;
constexpr int kNarrowChartHeight = 180;
constexpr int kColumnGap = 16;

}  // namespace

ChartSplit::ChartSplit(Gtk::Widget& chart, Gtk::Widget& legend, int rowHeight)
    : chart_(&chart), legend_(&legend), rowHeight_(rowHeight) {
  set_name("chart-split");
  append(chart);
  append(legend);
}

int ChartSplit::place(int width, std::vector<Placement>& placements) const {
  const bool wide = width >= kSideBySideWidth;
  sideBySide_ = wide;
  if (wide) {
    // Whole-number division rounds down and the legend takes the rest: a width of 440 gives 428 *
    // 3 / 5 = 256 and 172.
    const int chartWidth = (width - kRowGap) * 3 / 5;
    const int legendWidth = width - kRowGap - chartWidth;
    const int legendHeight = heightFor(*legend_, legendWidth);
    const int height = std::max(rowHeight_, legendHeight);
    placements.push_back({chart_, 0, 0, chartWidth, height});
    placements.push_back({legend_, chartWidth + kRowGap, (height - legendHeight) / 2, legendWidth, legendHeight});
    return height;
  }
  const int legendHeight = heightFor(*legend_, width);
  placements.push_back({chart_, 0, 0, width, kNarrowChartHeight});
  placements.push_back({legend_, 0, kNarrowChartHeight + kColumnGap, width, legendHeight});
  return kNarrowChartHeight + kColumnGap + legendHeight;
}

}  // namespace tarvex
