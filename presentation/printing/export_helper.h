// SPDX-License-Identifier: MIT
#pragma once
// Exporting one of the data sets the data management screen offers.
#include <filesystem>
#include <optional>
#include <string>

#include "core/async/task.h"
#include "core/printing/export_table.h"

namespace tarvex {

class ProviderContainer;

enum class DataExportFormat { csv, xls };

/// What an export of a data set did.
struct DataSetExport {
  bool written = false;
  /// The written file, when the desktop could not open the folder that holds
  /// it: the user is told where it is instead.
  std::optional<std::filesystem::path> folderNotShown;
  explicit operator bool() const { return written; }
};

/// xls: the workbook through the save dialog, the label as its sheet and,
/// lower-cased, as the file's base. csv: the CSV text through the save
/// dialog (lower-case label + "_" + epoch ms + ".csv"), then handed to the
/// desktop (fileSharerProvider opens its folder). Only a written file is
/// recorded: the audit entry "exportData" for `entityType` with sExportadosCount
/// (the label and the number of rows). Written when a file was written; not,
/// with nothing recorded, when the dialog was cancelled.
Task<DataSetExport> exportDataSet(ProviderContainer& container, std::string entityType, ExportTable dataSet,
                         DataExportFormat format, std::string label);

}  // namespace tarvex
