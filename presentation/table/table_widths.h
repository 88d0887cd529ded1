// SPDX-License-Identifier: MIT
#pragma once
// The column widths of the sortable table: the automatic base widths measured
// from the texts, the displayed widths stretched to the width the table is
// given, and the drag that resizes a column.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace tarvex::TableMetrics {

inline constexpr double columnGap = 4;
/// A gap of 4 and the 48 wide export button.
inline constexpr double exportReserve = 52;
inline constexpr double exportButtonWidth = 48;
/// The header's sort arrow (14) and its gap (4).
inline constexpr double sortArrowRoom = 18;
/// A cell's inner spacing: 16 on each side, 12 above and below.
inline constexpr double cellPaddingX = 16;
inline constexpr double cellPaddingY = 12;
inline constexpr double autoMinWidth = 60;
inline constexpr double autoMaxWidth = 400;
inline constexpr double dragMinWidth = 60;
inline constexpr double dragMaxWidth = 500;
inline constexpr double displayedMinWidth = 60;
inline constexpr double displayedMaxWidth = 5000;
inline constexpr double defaultMinWidth = 120;
inline constexpr int resizeHandleWidth = 4;
inline constexpr int resizeHandleHeight = 56;

}  // namespace tarvex::TableMetrics

namespace tarvex {

/// Measures one line of text in logical pixels: `header` in the body-medium
/// style at weight 700, `cell` in body-medium without text scaling.
struct TableTextMeasure {
  std::function<double(const std::string&)> header;
  std::function<double(const std::string&)> cell;
};

/// One column's automatic base width: the widest of its header (plus the
/// arrow's room) and its cells, plus the inner spacing, clamped to 60…400;
/// `minWidth` wins when larger. `cellText(i)` gives the i-th item's text.
double autoColumnWidth(const std::string& label, std::size_t itemCount,
                       const std::function<std::string(std::size_t)>& cellText, double minWidth,
                       const TableTextMeasure& measure);

struct TableDisplayedWidths {
  std::vector<double> columns;
  /// The columns, their gaps and the export reserve.
  double total = 0;
};

/// The widths shown in `maxWidth`: base widths that fit are scaled up to fill
/// it exactly (after the gaps and the export reserve). Wider ones first give
/// up what lies above their `floors` (the least width each column may be
/// squeezed to, its cells ellipsized; none, or a floor at the base width:
/// the column keeps its width), each in proportion to what it can give; what
/// still does not fit scrolls. Each clamped to 60…5000. An unbounded or
/// unknown width (infinite, NaN) keeps the base widths.
TableDisplayedWidths displayedColumnWidths(const std::vector<double>& baseWidths, double maxWidth,
                                           bool reservesExport, const std::vector<double>& floors = {});

/// A base width after a horizontal drag of `dx` on its handle: 60…500.
double draggedColumnWidth(double baseWidth, double dx);

}  // namespace tarvex
