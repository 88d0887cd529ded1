// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/container.h>

#include <string>
#include <vector>

#include "features/common/kpi/kpi_tile.h"
#include "features/common/layout/height_for_width.h"

namespace Gtk {
class Box;
}

namespace tarvex {

/// @brief Figure tiles in as many columns as the width allows: all in one row
/// from the wide breakpoint on, rows of 3 from the narrow one, rows of 2
/// below it; the tiles of a row share its width equally, 12 apart, and rows
/// are 12 apart, each as high as its tallest tile (kpiGridSlots).
class ResponsiveKpiGrid : public HeightForWidth<Gtk::Container> {
 public:
  ResponsiveKpiGrid();
  /// Takes the tiles (managed), in order.
  explicit ResponsiveKpiGrid(const std::vector<Gtk::Widget*>& tiles);
  ~ResponsiveKpiGrid() override;

  /// Adds a tile at the end; the grid takes it.
  void append(Gtk::Widget& tile);

 protected:
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void on_size_allocate(Gtk::Allocation& allocation) override;
  void forall_vfunc(gboolean includeInternals, GtkCallback callback, gpointer data) override;
  void on_add(Gtk::Widget* child) override;
  void on_remove(Gtk::Widget* child) override;
  GType child_type_vfunc() const override;

 private:
  std::vector<Gtk::Widget*> visibleTiles() const;
  /// Each row's height at that width.
  std::vector<int> rowHeights(int width, bool natural) const;

  std::vector<Gtk::Widget*> tiles_;
};

/// The key figures of a record list: a grid named `name` of a KpiTile each, in order.
ResponsiveKpiGrid* kpiTileGrid(const std::string& name, std::vector<KpiTile::Options> tiles);

/// Empties `host` and shows kpiTileGrid(name, tiles) in it.
void showKpiTiles(Gtk::Box& host, const std::string& name, std::vector<KpiTile::Options> tiles);

}  // namespace tarvex
