// SPDX-License-Identifier: MIT
#pragma once
// The one table of the list and history screens:
//
//   auto* table = Gtk::make_managed<SortableDataTable<Purchase>>(purchases, purchaseColumns(),
//       SortableDataTableOptions<Purchase>{
//           .cellBuilder = [](const Purchase& p, std::size_t column) { return purchaseCell(p, column); },
//           .onRowTap = [this](const Purchase& p) { openPurchase(p); },
//           .initialSortColumn = 0,
//           .initialSortAscending = false,
//           .exportTarget = TableExportTarget{&container_, "Compras", filterDescription}});
//
// The screen calls setData with the items and columns of every new build;
// it shows its own empty state instead of a table without items.

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "features/common/table/sortable_table_view.h"
#include "presentation/table/sortable_table_model.h"

namespace tarvex {

template <class T>
struct SortableDataTableOptions {
  /// Draws every cell (a managed widget); the table only positions it.
  std::function<Gtk::Widget*(const T&, std::size_t column)> cellBuilder;
  std::function<void(const T&)> onRowTap{};
  std::function<void(const T&)> onRowLongPress{};
  /// On the release of a secondary click, with the pointer's screen position.
  std::function<void(const T&, TableScreenPoint)> onRowSecondaryTap{};
  std::size_t initialSortColumn = 0;
  bool initialSortAscending = true;
  /// The export menu and its target; none: no export button, no width reserved.
  std::optional<TableExportTarget> exportTarget{};
  int rowHeight = 48;
  /// The scroll reached the last rows (a list read page by page reads on).
  std::function<void()> onLastRowsShown{};
  /// A header click changed the order to this one.
  std::function<void(std::size_t column, bool ascending)> onSortChanged{};
  /// True while the list has rows the table does not hold yet: an export
  /// asks `readRest` for them and runs once the table holds them all.
  std::function<bool()> rowsIncomplete{};
  std::function<void()> readRest{};
};

template <class T>
class SortableDataTable : public SortableTableView {
 public:
  SortableDataTable(std::vector<T> items, std::vector<SortableColumn<T>> columns, SortableDataTableOptions<T> options)
      : SortableTableView(options.exportTarget, options.rowHeight),
        model_(options.initialSortColumn, options.initialSortAscending),
        options_(std::move(options)) {
    if (!options_.cellBuilder) throw std::invalid_argument("a sortable table needs a cell builder");
    setData(std::move(items), std::move(columns));
  }

  /// The screen's items and columns of a new build.
  void setData(std::vector<T> items, std::vector<SortableColumn<T>> columns) {
    if (columns.empty()) throw std::invalid_argument("a sortable table needs a column");
    model_.setData(std::move(items), std::move(columns));
    rebuild();
  }
  /// The same with the export's new subtitle (the filters' line).
  void setData(std::vector<T> items, std::vector<SortableColumn<T>> columns, std::optional<std::string> exportSubtitle) {
    setData(std::move(items), std::move(columns));
    setExportSubtitle(std::move(exportSubtitle));
  }

  const SortableTableModel<T>& model() const { return model_; }

 protected:
  std::size_t columnCount() const override { return model_.columns().size(); }
  std::string columnLabel(std::size_t column) const override { return model_.columns()[column].label; }
  bool columnNumeric(std::size_t column) const override { return model_.columns()[column].numeric; }
  std::size_t rowCount() const override { return model_.items().size(); }
  std::size_t sortColumn() const override { return model_.sort().column(); }
  bool sortAscending() const override { return model_.sort().ascending(); }
  bool onHeaderClicked(std::size_t column) override {
    const bool changed = model_.headerClicked(column);
    if (changed && options_.onSortChanged) options_.onSortChanged(model_.sort().column(), model_.sort().ascending());
    return changed;
  }
  Gtk::Widget* buildCell(std::size_t row, std::size_t column) override {
    return options_.cellBuilder(model_.itemAt(row), column);
  }
  bool autoWidthsDue() const override { return model_.autoWidthsDue(); }
  void measureAutoWidths(const TableTextMeasure& measure) override { model_.measureAutoWidths(measure); }
  std::vector<double> baseWidths() const override { return model_.baseWidths(); }
  void dragColumn(std::size_t column, double dx) override { model_.dragColumn(column, dx); }
  TableDisplayedWidths fittedWidths(double maxWidth, bool reservesExport) const override {
    return model_.displayedWidths(maxWidth, reservesExport);
  }
  bool reactsToTap() const override { return static_cast<bool>(options_.onRowTap); }
  bool reactsToLongPress() const override { return static_cast<bool>(options_.onRowLongPress); }
  bool reactsToSecondaryTap() const override { return static_cast<bool>(options_.onRowSecondaryTap); }
  void rowTapped(std::size_t row) override { options_.onRowTap(model_.itemAt(row)); }
  void rowLongPressed(std::size_t row) override { options_.onRowLongPress(model_.itemAt(row)); }
  void rowSecondaryTapped(std::size_t row, TableScreenPoint at) override {
    options_.onRowSecondaryTap(model_.itemAt(row), at);
  }
  std::vector<std::string> exportHeaders() const override { return model_.labels(); }
  std::vector<std::vector<TableSortValue>> exportRows() override { return model_.rowValuesInOrder(); }
  void lastRowsShown() override {
    if (options_.onLastRowsShown) options_.onLastRowsShown();
  }
  bool rowsIncomplete() const override { return options_.rowsIncomplete && options_.rowsIncomplete(); }
  void readRest() override {
    if (options_.readRest) options_.readRest();
  }

 private:
  SortableTableModel<T> model_;
  SortableDataTableOptions<T> options_;
};

}  // namespace tarvex
