// SPDX-License-Identifier: MIT
#pragma once
// Saving a table as a PDF or XLSX document where the user chooses, through
// the desktop's save dialog (fileChooserProvider).
#include <optional>
#include <string>

#include "core/async/task.h"
#include "core/printing/export_table.h"

namespace tarvex {

class ProviderContainer;

/// Builds, asks where to save (fileChooserProvider), writes. True when a file was written; false when cancelled.
/// The proposed name is the base, the local date and the cleaned subtitle
/// (pdfFileName); the chosen file is replaced whole, never left half written.
Task<bool> exportPdfAndSave(ProviderContainer& container, std::string fileNameBase, ExportTable table,
                            std::optional<std::string> title, std::optional<std::string> subtitle);
/// The same for a one-sheet workbook, proposed as base_<epoch ms>.xlsx.
Task<bool> exportXlsAndSave(ProviderContainer& container, std::string fileNameBase, ExportTable table,
                            std::string sheetName = "Datos");

}  // namespace tarvex
