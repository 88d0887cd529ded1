// SPDX-License-Identifier: MIT
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "presentation/table/table_sort_value.h"
#include "presentation/table/table_widths.h"

namespace tarvex {

/// The text an id column is measured by. Its cell is the copyable id ("#",
/// the id cut to what fits, and a copy button that copies it whole), so a
/// 36-character UUID must not make the column 300 pixels wide and push the
/// columns after it out of a 1280-pixel window.
inline std::string copyableIdWidthText(const std::string& id) {
  constexpr std::size_t shownCharacters = 13;
  return "#" + id.substr(0, shownCharacters);
}

/// One column of a table of items of type T, described by the screen.
template <class T>
struct SortableColumn {
  /// The header text, also the column's header in exports.
  std::string label;
  /// What the rows sort by; also the value exports receive for the cell.
  std::function<TableSortValue(const T&)> sortValue;
  /// The text measured for the column's width; the sort value's text when none.
  std::function<std::string(const T&)> displayValue{};
  /// The cell's content sits at the right edge.
  bool numeric = false;
  /// The least width automatic sizing gives the column.
  double minWidth = TableMetrics::defaultMinWidth;
  /// When the columns are wider than the table, the least width this column
  /// gives up to (its cells ellipsize) before the table scrolls; none: it
  /// keeps its width. A column the user dragged keeps its width too.
  std::optional<double> squeezeTo{};
  bool sortable = true;

  /// The text a cell shows and is measured by.
  std::string shownText(const T& item) const {
    return displayValue ? displayValue(item) : tableSortValueText(sortValue(item));
  }
};

/// A record list's date column: sorted by the record's moment, shown as
/// `text` writes it.
template <class T>
SortableColumn<T> dateColumn(std::string label, DateTime (*momentOf)(const T&), std::string (*text)(DateTime)) {
  return {.label = std::move(label),
          .sortValue = [momentOf](const T& row) -> TableSortValue { return momentOf(row); },
          .displayValue = [momentOf, text](const T& row) { return text(momentOf(row)); },
          .minWidth = 120};
}

/// A record list's "ID" column: sorted by the id, measured as its copyable id.
template <class T>
SortableColumn<T> idColumn(std::string (*idOf)(const T&)) {
  return {.label = "ID",
          .sortValue = [idOf](const T& row) -> TableSortValue { return idOf(row); },
          .displayValue = [idOf](const T& row) { return copyableIdWidthText(idOf(row)); },
          .minWidth = 200};
}

}  // namespace tarvex
