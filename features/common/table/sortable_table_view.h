// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/fixed.h>
#include <gtkmm/scrolledwindow.h>

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "features/common/kit/idle_once.h"
#include "presentation/table/table_sort_value.h"
#include "presentation/table/table_widths.h"

namespace Gtk {
class Layout;
class Label;
class Spinner;
class MenuButton;
}  // namespace Gtk

namespace tarvex {

class AsyncScope;
class IconGlyph;
class ProviderContainer;

/// Where a secondary click on a row was released, on the screen.
struct TableScreenPoint {
  double x = 0;
  double y = 0;
};

enum class TableExportFormat { xls, pdf, printPdf };

/// Where a table's exports go: the container of the exporters' providers, the
/// files' base name (also the documents' title) and the documents' subtitle
/// (the screen's filter description).
struct TableExportTarget {
  ProviderContainer* container = nullptr;
  std::string fileName;
  std::optional<std::string> subtitle;
};

/// @brief The widget side of the sortable table, free of the item type: a
/// header row fixed above lazily built rows, in a view that scrolls sideways
/// when the columns are wider than the table. SortableDataTable<T> supplies
/// the columns, the sorted rows and their cells.
///
/// Only the rows in view (and a few around them) exist as widgets; every row
/// has the same height, so row i lies at i × rowHeight.
///
/// Widget names: "sortable-table", "table-hscroll", "table-header",
/// "table-header-<column>", "table-header-label-<column>",
/// "table-sort-arrow", "table-resize-<column>", "table-export",
/// "table-export-progress", "table-export-xls", "table-export-pdf",
/// "table-export-print", "table-vscroll", "table-rows",
/// "table-row-<row on screen>", "table-cell-<column>".
class SortableTableView : public Gtk::Box {
 public:
  ~SortableTableView() override;

  /// The rows that exist as widgets now, by row on screen.
  std::vector<std::size_t> builtRows() const;
  /// The displayed width of each column.
  const std::vector<double>& displayedWidths() const { return shown_.columns; }
  int rowHeight() const { return rowHeight_; }
  bool isExporting() const { return exporting_; }
  /// The subtitle of the next export (the screen's filters changed).
  void setExportSubtitle(std::optional<std::string> subtitle) { exportTarget_.subtitle = std::move(subtitle); }

 protected:
  /// No export is offered without a target.
  SortableTableView(std::optional<TableExportTarget> exportTarget, int rowHeight);

  virtual std::size_t columnCount() const = 0;
  virtual std::string columnLabel(std::size_t column) const = 0;
  virtual bool columnNumeric(std::size_t column) const = 0;
  virtual std::size_t rowCount() const = 0;
  virtual std::size_t sortColumn() const = 0;
  virtual bool sortAscending() const = 0;
  /// True when the click changed the sort.
  virtual bool onHeaderClicked(std::size_t column) = 0;
  /// The managed content of a cell of the row on screen.
  virtual Gtk::Widget* buildCell(std::size_t row, std::size_t column) = 0;
  virtual bool autoWidthsDue() const = 0;
  virtual void measureAutoWidths(const TableTextMeasure& measure) = 0;
  virtual std::vector<double> baseWidths() const = 0;
  virtual void dragColumn(std::size_t column, double dx) = 0;
  virtual TableDisplayedWidths fittedWidths(double maxWidth, bool reservesExport) const = 0;
  virtual bool reactsToTap() const = 0;
  virtual bool reactsToLongPress() const = 0;
  virtual bool reactsToSecondaryTap() const = 0;
  virtual void rowTapped(std::size_t row) = 0;
  virtual void rowLongPressed(std::size_t row) = 0;
  virtual void rowSecondaryTapped(std::size_t row, TableScreenPoint at) = 0;
  /// The headers and the raw values of the rows, in the order on screen.
  virtual std::vector<std::string> exportHeaders() const = 0;
  virtual std::vector<std::vector<TableSortValue>> exportRows() = 0;
  /// The rows built reach the last row (after the scroll, when idle).
  virtual void lastRowsShown() {}
  /// Rows of the list are still to be read; readRest asks for them.
  virtual bool rowsIncomplete() const { return false; }
  virtual void readRest() {}

  /// Builds the header and the rows in view again (new columns or items).
  void rebuild();
  /// The rows in view again (a new order), the header's sort marks.
  void refreshRows();
  void setExporting(bool exporting);

  void on_size_allocate(Gtk::Allocation& allocation) override;
  void on_realize() override;

 private:
  struct Row;
  struct HeaderCell {
    Gtk::EventBox* box = nullptr;
    Gtk::Widget* handle = nullptr;  // after the cell; none after the last
    Gtk::Label* label = nullptr;
    IconGlyph* arrow = nullptr;
  };

  void buildHeader();
  void buildExportButton();
  Gtk::Widget* makeResizeHandle(std::size_t column);
  void updateSortMarks();
  /// Runs the chosen export with the progress circle shown until it ends.
  void startExport(TableExportFormat format);
  void relayout();
  void applyWidths();
  void updateVisibleRows();
  void dropAllRows();
  std::unique_ptr<Row> makeRow(std::size_t row);
  void placeRowCells(Row& row);
  void placeHeader();
  /// The left edge of each column.
  std::vector<int> columnStarts() const;

  bool offersExport_;
  TableExportTarget exportTarget_;
  std::unique_ptr<AsyncScope> exports_;
  int rowHeight_;
  // Not while the window is being laid out: widths change size requests.
  IdleOnce relayout_{*this, [this] { relayout(); }};
  IdleOnce rowsUpdate_{*this, [this] { updateVisibleRows(); }};
  IdleOnce lastRows_{*this, [this] { lastRowsShown(); }};
  Gtk::ScrolledWindow hscroll_;
  Gtk::Box content_{Gtk::ORIENTATION_VERTICAL};
  Gtk::EventBox headerBox_;  // draws the header's background
  Gtk::Fixed header_;
  Gtk::ScrolledWindow vscroll_;
  std::unique_ptr<Gtk::Layout> rows_;
  std::vector<HeaderCell> headerCells_;
  Gtk::Box* exportSlot_ = nullptr;
  Gtk::MenuButton* exportButton_ = nullptr;
  Gtk::Spinner* exportProgress_ = nullptr;
  std::map<std::size_t, std::unique_ptr<Row>> built_;
  TableDisplayedWidths shown_;
  int offeredWidth_ = -1;
  bool exporting_ = false;
  // The export that waits for the rest of the rows.
  std::optional<TableExportFormat> pendingExport_;
  // A handle drag: the pointer's last horizontal position on the screen.
  std::optional<double> dragRootX_;
};

}  // namespace tarvex
