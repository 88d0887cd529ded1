// SPDX-License-Identifier: MIT
#include "features/common/table/table_export_action.h"

#include <chrono>
#include <exception>

#include "core/async/cancellation.h"
#include "core/l10n/app_localizations.h"
#include "core/printing/printing_provider.h"
#include "core/providers/provider_container.h"
#include "core/utils/stack_trace.h"
#include "features/common/errors/error_snackbar.h"
#include "features/common/errors/widget_liveness.h"
#include "presentation/printing/document_export.h"
#include "presentation/printing/printing_service.h"

namespace tarvex {

// Hands the table over by move to the one save or print call that fits the format, and awaits it.
// The two save branches let exceptions through to the awaiting caller, while the print branch
// turns a failure other than a cancellation into a snackbar. The container is held by reference
// across the awaits, so it has to outlive the task.
Task<void> exportTableAs(ProviderContainer& container, Gtk::Widget& context, TableExportFormat format,
                         TableExportNames names, ExportTable table) {
  switch (format) {
    case TableExportFormat::xls: {
      auto save = exportXlsAndSave(container, names.fileName, std::move(table));
      co_await std::move(save);
      co_return;
    }
    case TableExportFormat::pdf: {
      auto save = exportPdfAndSave(container, names.fileName, std::move(table), names.title, names.subtitle);
      co_await std::move(save);
      co_return;
    }
    case TableExportFormat::printPdf: {
      // Taken before the first await, while the widget is known to exist; after the print,
      // mounted() tells whether it may still be used.
      WidgetLiveness liveness(context);
      // Milliseconds since the epoch keep job names apart: the stem "ventas" at 1700000000000
      // gives "ventas_1700000000000".
      const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(
                              container.read(exportClockProvider)->now().time_since_epoch())
                              .count();
      std::exception_ptr failure;
      try {
        auto print = printDocument(container, names.auditEntity, std::move(table),
                                   names.fileName + "_" + std::to_string(millis), names.title, names.subtitle);
        co_await std::move(print);
      } catch (const OperationCancelled&) {
        // Passed on, so that a cancelled print is not reported as a failed one.
        throw;
      } catch (...) {
        failure = std::current_exception();
      }
      if (!failure) co_return;
      if (Gtk::Widget* mounted = liveness.mounted())
        showPrintErrorSnackbar(*mounted, failure, std::string(currentL10n()->sNoSePudoImprimirElDocumento()),
                               captureStackTrace());
      co_return;
    }
  }
}

}  // namespace tarvex
