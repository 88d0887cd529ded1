// SPDX-License-Identifier: MIT
#include "presentation/printing/document_export.h"

#include "core/l10n/app_localizations.h"
#include "core/printing/export_file_names.h"
#include "core/printing/printing_provider.h"
#include "core/providers/provider_container.h"
#include "presentation/printing/document_building.h"
#include "presentation/printing/document_save.h"

namespace tarvex {

// Chains three steps for each format: build the bytes, propose a file name from the clock and the
// caller's base name, then hand both to the save dialog. The dialog therefore opens only after the
// document is complete. Nothing is caught here, so a failed build or write reaches the caller as
// an exception, while false means the dialog was cancelled.
Task<bool> exportPdfAndSave(ProviderContainer& container, std::string fileNameBase, ExportTable table,
                            std::optional<std::string> title, std::optional<std::string> subtitle) {
  // The subtitle is copied, not moved, because the file name below needs it again.
  auto building = buildPdfDocument(std::move(table), title, subtitle);
  std::vector<std::uint8_t> bytes = co_await std::move(building);
  const auto l10n = currentL10n();
  const ExportDateTime today = container.read(exportClockProvider)->now();
  SaveFileRequest request{std::string(l10n->sGuardarArchivoPdf()),
                          pdfFileName(fileNameBase, today, subtitle, l10n->noFiltersApplied()),
                          {FileTypeFilter{"PDF", {"*.pdf"}}}};
  auto saving = saveDocumentThroughDialog(container, std::move(request), std::move(bytes));
  co_return (co_await std::move(saving)).has_value();
}

Task<bool> exportXlsAndSave(ProviderContainer& container, std::string fileNameBase, ExportTable table,
                            std::string sheetName) {
  auto building = buildXlsxDocument(std::move(table), sheetName);
  std::vector<std::uint8_t> bytes = co_await std::move(building);
  // Read after the build, so the proposed name carries the time the workbook was ready, not the
  // time it was requested.
  const ExportDateTime now = container.read(exportClockProvider)->now();
  SaveFileRequest request{std::string(currentL10n()->saveExcelDialogTitle()), xlsxFileName(fileNameBase, now),
                          {FileTypeFilter{"Excel", {"*.xlsx"}}}};
  auto saving = saveDocumentThroughDialog(container, std::move(request), std::move(bytes));
  co_return (co_await std::move(saving)).has_value();
}

}  // namespace tarvex
