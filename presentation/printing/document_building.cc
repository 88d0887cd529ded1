// SPDX-License-Identifier: MIT
#include "presentation/printing/document_building.h"

#include "core/async/worker.h"
#include "core/printing/pdf_exporter.h"
#include "core/printing/xls_exporter.h"

namespace tarvex {
namespace {

// Runs the PDF and XLSX exporters on one lazily started worker, which lives until the process
// ends. Each builder queues a job there and suspends its caller until the bytes are ready.
Worker& documentWorker() {
  static Worker worker("documents");
  return worker;
}

}  // namespace

Task<std::vector<std::uint8_t>> buildPdfDocument(ExportTable table, std::optional<std::string> title,
                                                 std::optional<std::string> subtitle) {
  // The job owns its table and texts, so the worker thread does not reach into the coroutine's
  // frame.
  auto building = documentWorker().run([table = std::move(table), title = std::move(title),
                                        subtitle = std::move(subtitle)] {
    return PdfExporter().build(table, title, subtitle);
  });
  co_return co_await std::move(building);
}

Task<std::vector<std::uint8_t>> buildXlsxDocument(ExportTable table, std::string sheetName) {
  auto building = documentWorker().run(
      [table = std::move(table), sheetName = std::move(sheetName)] { return XlsExporter().build(table, sheetName); });
  co_return co_await std::move(building);
}

}  // namespace tarvex
