// SPDX-License-Identifier: MIT
#include "presentation/printing/export_helper.h"

#include "core/async/cancellation.h"
#include "core/l10n/app_localizations.h"
#include "core/platform/file_sharer.h"
#include "core/printing/export_file_names.h"
#include "core/printing/printing_provider.h"
#include "core/providers/provider_container.h"
#include "core/utils/app_logger.h"
#include "data/providers/audit_service.h"
#include "presentation/printing/document_export.h"
#include "presentation/printing/document_save.h"

namespace tarvex {
namespace {

// Exports a data set as a workbook or as CSV and records it in the audit log once a file exists.
// The CSV path also asks the desktop to show the file, and a failure there is carried in the
// result instead of being thrown. Both paths end in one DataSetExport, whose written flag decides
// whether the audit entry is made.
Task<DataSetExport> saveDataSetCsv(ProviderContainer& container, ExportTable dataSet, std::string label) {
  const std::string text = container.read(csvExporterProvider)->exportTable(dataSet);
  const ExportDateTime now = container.read(exportClockProvider)->now();
  SaveFileRequest request{std::string(currentL10n()->saveCsvDialogTitle()),
                          csvFileName(dataSetFileBase(label), now),
                          {FileTypeFilter{"CSV", {"*.csv"}}}};
  auto saving = saveDocumentThroughDialog(container, std::move(request), std::vector<std::uint8_t>(text.begin(), text.end()));
  const std::optional<std::filesystem::path> path = co_await std::move(saving);
  // The default result has written false, which also keeps exportDataSet from recording anything.
  if (!path) co_return DataSetExport{};
  // The file is saved where the user wanted it; a desktop that cannot show
  // its folder does not undo that and is no error of the export: the user
  // learns where the file is, and the log keeps why it was not shown.
  DataSetExport done{.written = true, .folderNotShown = std::nullopt};
  try {
    auto sharing = container.read(fileSharerProvider)->shareFile(*path);
    co_await std::move(sharing);
  } catch (const OperationCancelled&) {
    // Cancellation must leave the coroutine. This clause stands first because the broader ones
    // below would turn it into a folder that was not shown.
    throw;
  } catch (const std::exception& error) {
    AppLogger::warning(std::string("Export folder not shown: ") + error.what(), "export");
    done.folderNotShown = *path;
  } catch (...) {
    done.folderNotShown = *path;
  }
  co_return done;
}

}  // namespace

Task<DataSetExport> exportDataSet(ProviderContainer& container, std::string entityType, ExportTable dataSet,
                         DataExportFormat format, std::string label) {
  // Counted before the table is moved into the exporter; afterwards its rows could no longer be
  // relied on.
  const auto rowCount = static_cast<std::int64_t>(dataSet.rows.size());
  DataSetExport done;
  if (format == DataExportFormat::xls) {
    auto exporting = exportXlsAndSave(container, dataSetFileBase(label), std::move(dataSet), label);
    // Only written is set: this path does not ask the desktop to show the folder, so
    // folderNotShown stays empty.
    done.written = co_await std::move(exporting);
  } else {
    auto exporting = saveDataSetCsv(container, std::move(dataSet), label);
    done = co_await std::move(exporting);
  }
  if (!done.written) co_return done;
  const std::string details = currentL10n()->sExportadosCount(label, rowCount);
  std::shared_ptr<AuditService> audit = container.read(auditServiceProvider);
  auto logging = audit->log(AuditAction::exportData, std::move(entityType), details);
  co_await std::move(logging);
  co_return done;
}

}  // namespace tarvex
