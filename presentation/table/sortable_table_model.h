// SPDX-License-Identifier: MIT
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "presentation/table/sortable_column.h"
#include "presentation/table/table_sort_state.h"
#include "presentation/table/table_widths.h"

namespace tarvex {

namespace detail {

inline std::size_t tableSortValueHash(const TableSortValue& value) {
  switch (value.index()) {
    case 0:
      return std::hash<std::int64_t>{}(std::get<std::int64_t>(value));
    case 1:
      return std::hash<double>{}(std::get<double>(value));
    case 2:
      return std::hash<std::string>{}(std::get<std::string>(value));
    default:
      return std::hash<std::int64_t>{}(std::get<DateTime>(value).microsecondsSinceEpoch()) ^ 0x5bd1e995;
  }
}

}  // namespace detail

/// @brief The display-free state of a sortable table over items of type T:
/// the screen's items and columns, the sort choice with its cached order and
/// the columns' base widths.
///
/// An item's identity for the cache is its std::hash when T has one, else the
/// combined hash of its sort values, so equal content gives the same
/// fingerprint and keeps the cached order.
template <class T>
class SortableTableModel {
 public:
  SortableTableModel(std::size_t initialSortColumn, bool initialAscending)
      : sort_(initialSortColumn, initialAscending) {}

  /// The screen's new items and columns. When the number of columns or of
  /// items differs from before, the automatic widths are due again (widths
  /// the user dragged are lost); a list of the same length keeps them.
  void setData(std::vector<T> items, std::vector<SortableColumn<T>> columns) {
    const bool countsChanged = !configured_ || items.size() != items_.size() || columns.size() != columns_.size();
    items_ = std::move(items);
    columns_ = std::move(columns);
    configured_ = true;
    TableFingerprint print;
    for (const T& item : items_) print.add(itemHash(item));
    fingerprint_ = print.value();
    if (baseWidths_.size() != columns_.size() || !widthsMeasured_) {
      baseWidths_.clear();
      for (const auto& column : columns_) baseWidths_.push_back(column.minWidth);
      dragged_.assign(columns_.size(), false);
    }
    if (countsChanged && widthsMeasured_) autoWidthsDue_ = true;
  }

  const std::vector<T>& items() const noexcept { return items_; }
  const std::vector<SortableColumn<T>>& columns() const noexcept { return columns_; }
  const TableSortState& sort() const noexcept { return sort_; }

  /// The items' indices in the order on screen (sorted at most once per
  /// change of column, direction or fingerprint).
  const std::vector<std::size_t>& order() {
    const std::size_t column = std::min(sort_.column(), columns_.empty() ? 0 : columns_.size() - 1);
    return sort_.order(fingerprint_, items_.size(), [this, column](std::size_t a, std::size_t b) {
      const auto& value = columns_[column].sortValue;
      return compareTableSortValues(value(items_[a]), value(items_[b]));
    });
  }
  /// The item shown in row `row`.
  const T& itemAt(std::size_t row) { return items_[order()[row]]; }

  /// A click on a header; true when the sort changed.
  bool headerClicked(std::size_t column) {
    if (column >= columns_.size()) return false;
    return sort_.headerClicked(column, columns_[column].sortable);
  }

  /// The text measured for a cell.
  std::string cellText(const T& item, std::size_t column) const {
    return columns_[column].shownText(item);
  }

  /// The columns' labels: the exports' headers.
  std::vector<std::string> labels() const {
    std::vector<std::string> headers;
    for (const auto& column : columns_) headers.push_back(column.label);
    return headers;
  }
  /// Every row's raw sort values, in the order on screen: what exports receive.
  std::vector<std::vector<TableSortValue>> rowValuesInOrder() {
    std::vector<std::vector<TableSortValue>> rows;
    rows.reserve(items_.size());
    for (std::size_t index : order()) {
      std::vector<TableSortValue> row;
      row.reserve(columns_.size());
      for (const auto& column : columns_) row.push_back(column.sortValue(items_[index]));
      rows.push_back(std::move(row));
    }
    return rows;
  }

  /// True before the first measuring and after a change of the counts.
  bool autoWidthsDue() const noexcept { return !widthsMeasured_ || autoWidthsDue_; }
  void measureAutoWidths(const TableTextMeasure& measure) {
    baseWidths_.clear();
    for (std::size_t c = 0; c < columns_.size(); ++c)
      baseWidths_.push_back(autoColumnWidth(
          columns_[c].label, items_.size(), [&](std::size_t i) { return cellText(items_[i], c); },
          columns_[c].minWidth, measure));
    dragged_.assign(columns_.size(), false);
    widthsMeasured_ = true;
    autoWidthsDue_ = false;
  }
  const std::vector<double>& baseWidths() const noexcept { return baseWidths_; }
  /// A drag on the handle after `column`.
  void dragColumn(std::size_t column, double dx) {
    if (column >= baseWidths_.size()) return;
    baseWidths_[column] = draggedColumnWidth(baseWidths_[column], dx);
    if (column < dragged_.size()) dragged_[column] = true;
  }
  TableDisplayedWidths displayedWidths(double maxWidth, bool reservesExport) const {
    std::vector<double> floors = baseWidths_;
    for (std::size_t c = 0; c < floors.size() && c < columns_.size(); ++c)
      if (columns_[c].squeezeTo && !(c < dragged_.size() && dragged_[c]))
        floors[c] = std::min(floors[c], *columns_[c].squeezeTo);
    return displayedColumnWidths(baseWidths_, maxWidth, reservesExport, floors);
  }

 private:
  std::size_t itemHash(const T& item) const {
    if constexpr (requires { std::hash<T>{}(item); }) {
      return std::hash<T>{}(item);
    } else {
      TableFingerprint print;
      for (const auto& column : columns_) print.add(detail::tableSortValueHash(column.sortValue(item)));
      return print.value();
    }
  }

  std::vector<T> items_;
  std::vector<SortableColumn<T>> columns_;
  TableSortState sort_;
  std::size_t fingerprint_ = 0;
  std::vector<double> baseWidths_;
  std::vector<bool> dragged_;
  bool configured_ = false;
  bool widthsMeasured_ = false;
  bool autoWidthsDue_ = false;
};

}  // namespace tarvex
