// SPDX-License-Identifier: MIT
#pragma once
// What the data management screen offers: four sections of export tiles, in
// screen order, each tile one data set with its reader and the entity type
// its audit entry names.
#include <string>
#include <string_view>
#include <vector>

#include "core/async/task.h"
#include "core/printing/export_table.h"

namespace tarvex {

class AppLocalizations;
class ProviderContainer;

using LocalizedText = std::string_view (AppLocalizations::*)() const;
using ExportDataSetReader = Task<ExportTable> (*)(ProviderContainer&);

struct ExportTileData {
  std::string key;  ///< names the tile's widgets: "data-export-<key>-csv"
  int icon = 0;
  LocalizedText title = nullptr;  ///< also the export's label (sheet and file name)
  LocalizedText description = nullptr;
  ExportDataSetReader read = nullptr;
  std::string entityType;  ///< "products", "stock_movements", ...
};

struct ExportSectionData {
  std::string key;
  int icon = 0;
  LocalizedText title = nullptr;
  std::vector<ExportTileData> tiles;
};

/// Inventory, Reports, Orders, Management: 21 tiles in all.
const std::vector<ExportSectionData>& dataManagementSections();

/// Two columns from this width offered to the screen on, one below.
inline constexpr int dataManagementTwoColumnsFrom = 1024;
constexpr int dataManagementColumns(int width) { return width >= dataManagementTwoColumnsFrom ? 2 : 1; }

}  // namespace tarvex
