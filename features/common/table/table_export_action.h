// SPDX-License-Identifier: MIT
#pragma once
// Saving or printing a table as the export menus offer it: XLSX and PDF
// through the save dialog, or the PDF sent to the document printer.
#include <optional>
#include <string>

#include "core/async/task.h"
#include "core/printing/export_table.h"
#include "features/common/table/sortable_table_view.h"

namespace Gtk {
class Widget;
}

namespace tarvex {

class ProviderContainer;

struct TableExportNames {
  std::string fileName;                 ///< the saved file's stem; the print job's, with the time after it
  std::string title;                    ///< the PDF's heading
  std::optional<std::string> subtitle;  ///< the PDF's line under it
  std::string auditEntity;              ///< the print's audit entity type
};

/// A cancelled save dialog writes and says nothing; a failed print is shown
/// on `context` while it is still on screen. Save failures pass to the caller.
Task<void> exportTableAs(ProviderContainer& container, Gtk::Widget& context, TableExportFormat format,
                         TableExportNames names, ExportTable table);

}  // namespace tarvex
