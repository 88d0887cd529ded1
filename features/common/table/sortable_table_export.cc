// SPDX-License-Identifier: MIT
// The table's export menu: the rows in the order on screen to the XLSX or PDF
// exporter or to the document printer.
#include <chrono>
#include <exception>

#include "core/async/cancellation.h"
#include "core/async/spawn.h"
#include "core/l10n/app_localizations.h"
#include "core/utils/stack_trace.h"
#include "features/common/errors/error_snackbar.h"
#include "features/common/errors/widget_liveness.h"
#include "features/common/table/sortable_table_view.h"
#include "features/common/table/table_export_action.h"
#include "presentation/printing/document_export.h"
#include "presentation/printing/printing_service.h"

namespace tarvex {
namespace {

// A sort value as the exporters take it: numbers and texts as they are, a
// date-time as its instant.
ExportValue tableExportValue(const TableSortValue& value) {
  switch (value.index()) {
    case 0:
      return std::get<std::int64_t>(value);
    case 1:
      return std::get<double>(value);
    case 2:
      return std::get<std::string>(value);
    default:
      return ExportDateTime(std::chrono::microseconds(std::get<DateTime>(value).microsecondsSinceEpoch()));
  }
}

std::vector<ExportRow> tableExportRows(const std::vector<std::vector<TableSortValue>>& rows) {
  std::vector<ExportRow> out;
  out.reserve(rows.size());
  for (const auto& row : rows) {
    ExportRow converted;
    converted.reserve(row.size());
    for (const auto& value : row) converted.push_back(tableExportValue(value));
    out.push_back(std::move(converted));
  }
  return out;
}

// The exporters' calls, with the flag cleared at the end whatever happens, if
// the table still exists. Parameters by value: they live in the frame.
Task<void> runTableExport(WidgetLiveness alive, SortableTableView* view,
                          std::function<void(bool)> setExporting, ProviderContainer* container,
                          TableExportFormat format, std::string fileName, std::optional<std::string> subtitle,
                          ExportTable table) {
  BusyFlagReset clearFlag(alive, setExporting);
  auto exporting = exportTableAs(*container, *view, format,
                                 TableExportNames{.fileName = fileName, .title = fileName, .subtitle = subtitle,
                                                  .auditEntity = "document"},
                                 std::move(table));
  co_await std::move(exporting);
}

}  // namespace

void SortableTableView::startExport(TableExportFormat format) {
  if (!offersExport_ || exporting_) return;
  setExporting(true);
  if (rowsIncomplete()) {
    pendingExport_ = format;
    return readRest();
  }
  ExportTable table{exportHeaders(), tableExportRows(exportRows())};
  exports_->spawn(runTableExport(WidgetLiveness(*this), this, [this](bool on) { setExporting(on); }, exportTarget_.container,
                                 format, exportTarget_.fileName, exportTarget_.subtitle, std::move(table)));
}

}  // namespace tarvex
