// SPDX-License-Identifier: MIT
#pragma once
// The picture cards of products and ingredients and the responsive grid that
// lays them out. The card's picture is loaded by the card itself, when it is
// made; the grid makes its cards a page at a time as it is scrolled, so a
// list of thousands builds only what is on screen.
//
// Widget names: "inventory-card-<item id>" (the card's tap area), its buttons
// "inventory-card-edit-<id>" and "inventory-card-delete-<id>", its chip
// "inventory-card-chip-<id>"; the grid "inventory-grid".
#include <gtkmm/box.h>
#include <gtkmm/overlay.h>

#include <functional>
#include <string>
#include <vector>

#include "repositories/inventory/inventory_item_view_model.h"
#include "presentation/stocks/inventory_grid_layout.h"

namespace Gtk {
class FlowBox;
class ScrolledWindow;
}  // namespace Gtk

namespace tarvex {

class ProviderContainer;

using InventoryItemAction = std::function<void(const InventoryItemViewModel&)>;

struct InventoryItemCardOptions {
  InventoryItemAction onTap;
  /// A delete button when given; called only after the user confirmed.
  InventoryItemAction onDelete{};
  InventoryItemAction onEdit{};
  bool onlyLowStockChip = false;
  std::string tooltip{};
};

/// The stock chip's text: "3 available" below the minimum, "5 in stock" otherwise.
std::string inventoryStockChipText(const InventoryItemViewModel& item);

/// A tap area with the item's picture, name, price and stock chip, and its
/// edit and delete buttons over its top-right corner, each reachable by the
/// pointer and by a screen reader.
class InventoryItemCard : public Gtk::Overlay {
 public:
  InventoryItemCard(ProviderContainer& container, InventoryItemViewModel item, const InventoryItemCardOptions& options);
  const InventoryItemViewModel& item() const { return item_; }
  bool showsChip() const { return showsChip_; }

 private:
  void confirmDelete();

  InventoryItemViewModel item_;
  InventoryItemCardOptions options_;
  bool showsChip_ = false;
};

class InventoryItemGrid : public Gtk::Box {
 public:
  InventoryItemGrid(ProviderContainer& container, InventoryItemCardOptions options);
  ~InventoryItemGrid() override;

  void setItems(std::vector<InventoryItemViewModel> items);
  std::size_t cardCount() const { return shown_; }
  const InventoryGridLayout& layout() const { return layout_; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  void appendPage();
  void applyLayout(int width);

  ProviderContainer& container_;
  InventoryItemCardOptions options_;
  std::vector<InventoryItemViewModel> items_;
  std::size_t shown_ = 0;
  InventoryGridLayout layout_;
  int width_ = -1;
  int cardHeight_ = 0;
  Gtk::ScrolledWindow* scroller_ = nullptr;
  Gtk::FlowBox* cards_ = nullptr;
};

}  // namespace tarvex
