// SPDX-License-Identifier: MIT
#include "presentation/table/table_widths.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace tarvex {

// Turns measured texts into a column's base width, and base widths into the widths shown. The base
// width, measured or dragged, has its own limits, and displayedColumnWidths() then stretches or
// squeezes all columns together. Nothing is stored here, so the results depend on the arguments
// alone.
double autoColumnWidth(const std::string& label, std::size_t itemCount,
                       const std::function<std::string(std::size_t)>& cellText, double minWidth,
                       const TableTextMeasure& measure) {
  double widest = measure.header(label) + TableMetrics::sortArrowRoom;
  // Without items the header alone decides: a label of 70 gives 70 + 18 + 32 = 120.
  for (std::size_t i = 0; i < itemCount; ++i) widest = std::max(widest, measure.cell(cellText(i)));
  const double fitted =
      std::clamp(widest + 2 * TableMetrics::cellPaddingX, TableMetrics::autoMinWidth, TableMetrics::autoMaxWidth);
  return std::max(fitted, minWidth);
}

TableDisplayedWidths displayedColumnWidths(const std::vector<double>& baseWidths, double maxWidth,
                                           bool reservesExport, const std::vector<double>& floors) {
  // The empty case stands apart because size() - 1 would wrap around at zero.
  const double gaps =
      baseWidths.empty() ? 0 : TableMetrics::columnGap * static_cast<double>(baseWidths.size() - 1);
  const double reserve = reservesExport ? TableMetrics::exportReserve : 0;
  const double available = maxWidth - gaps - reserve;
  const double sum = std::accumulate(baseWidths.begin(), baseWidths.end(), 0.0);
  // A comparison with NaN or infinity is no fit: the base widths stay.
  const double scale = (std::isfinite(available) && sum > 0 && sum < available) ? available / sum : 1.0;
  // Too wide: the squeezable part of each column, and the share of it given up.
  std::vector<double> slack(baseWidths.size(), 0.0);
  double squeezable = 0;
  // Base widths 200 and 100 with 280 available and floors 140 and 100 have 60 and 0 to give; the
  // missing 20 is a third of that, so they show as 180 and 100.
  if (std::isfinite(available) && sum > available) {
    for (std::size_t c = 0; c < baseWidths.size() && c < floors.size(); ++c) {
      slack[c] = std::max(0.0, baseWidths[c] - floors[c]);
      squeezable += slack[c];
    }
  }
  // The share is at most 1, so the squeeze takes no column below its floor.
  const double givenUp = squeezable > 0 ? std::min(sum - available, squeezable) / squeezable : 0.0;
  TableDisplayedWidths shown;
  shown.columns.reserve(baseWidths.size());
  // Stretch and squeeze exclude each other: the scale differs from 1 only when the sum is below
  // the available width, the slack from 0 only when it is above.
  for (std::size_t c = 0; c < baseWidths.size(); ++c)
    shown.columns.push_back(std::clamp(baseWidths[c] * scale - slack[c] * givenUp, TableMetrics::displayedMinWidth,
                                       TableMetrics::displayedMaxWidth));
  shown.total = std::accumulate(shown.columns.begin(), shown.columns.end(), 0.0) + gaps + reserve;
  return shown;
}

double draggedColumnWidth(double baseWidth, double dx) {
  return std::clamp(baseWidth + dx, TableMetrics::dragMinWidth, TableMetrics::dragMaxWidth);
}

}  // namespace tarvex
