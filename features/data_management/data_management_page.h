// SPDX-License-Identifier: MIT
#pragma once
// The data management screen: the business tables in four section cards, each
// tile exporting its table as CSV or as an XLSX workbook.

#include <gtkmm/box.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "presentation/layout/settled_width.h"

namespace Gtk {
class Stack;
}

namespace tarvex {

class AsyncScope;
class ProviderContainer;
struct ExportTileData;
enum class DataExportFormat;

/// Widget names: "data-management-section-<section key>"; per tile
/// "data-export-<tile key>" with its buttons "data-export-<tile key>-csv" and
/// "-xlsx" and its spinner "-progress"; the layouts "data-management-one-column"
/// and "data-management-two-columns".
class DataManagementPage : public Gtk::Box {
 public:
  explicit DataManagementPage(ProviderContainer& container);
  ~DataManagementPage() override;

  int columns() const { return columns_; }
  /// Whether the tile's export is running.
  bool isExporting(const std::string& tileKey) const { return exporting_.count(tileKey) > 0; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  struct TileControls;
  Gtk::Widget* makeTile(const ExportTileData& tile);
  void startExport(const ExportTileData& tile, DataExportFormat format);
  void setExporting(const std::string& tileKey, bool exporting);
  void layOut(int columns);

  ProviderContainer& container_;
  std::unique_ptr<AsyncScope> exports_;
  std::set<std::string> exporting_;
  std::vector<std::unique_ptr<TileControls>> tiles_;
  std::vector<std::unique_ptr<Gtk::Widget>> cards_;
  Gtk::Stack* layouts_ = nullptr;
  Gtk::Box* oneColumn_ = nullptr;
  Gtk::Box* leftColumn_ = nullptr;
  Gtk::Box* rightColumn_ = nullptr;
  SettledWidth offered_;
  int columns_ = 1;
};

}  // namespace tarvex
