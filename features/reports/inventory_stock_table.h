// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/comboboxtext.h>
#include <gtkmm/entry.h>

#include <vector>

#include "core/providers/async_value.h"
#include "core/streams/subscription.h"
#include "features/common/table/table_fwd.h"
#include "presentation/reports/inventory_stock.h"

namespace Gtk {
class Label;
}

namespace tarvex {

class ProviderContainer;

/// @brief The current stock of every product and ingredient: a bordered
/// panel of fixed height (560, or 620 below 600 wide) with a header that
/// counts the rows shown, the search field, the type and status lists, the
/// clear-all button, and a sortable table (lowest stock first) that exports
/// as "existencias_inventario" with the filter line as its subtitle. The
/// filter outlives the panel; the sort is the table's own.
///
/// Widget names: "inventory-stock-table", "inventory-stock-count",
/// "inventory-stock-search", "inventory-stock-type", "inventory-stock-status",
/// "inventory-stock-clear", "inventory-stock-content" (its faces "-loading",
/// "-error", "-empty"), "inventory-stock-rows" (the sortable table), the badges
/// "inventory-stock-type-badge" and "inventory-stock-status-badge", the stock
/// cell "inventory-stock-quantity".
class InventoryStockTable : public Gtk::Box {
 public:
  explicit InventoryStockTable(ProviderContainer& container);
  ~InventoryStockTable() override;

  /// The table on show; none while loading, failed or empty.
  SortableDataTable<InventoryStockItem>* table() const { return table_; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;
  void on_hierarchy_changed(Gtk::Widget* previousToplevel) override;

 private:
  void showFilter(const InventoryStockFilterState& filter);
  void render();
  /// Lays the filters out in one row (wide) or in three (narrow).
  void arrangeFilters();
  void detachControls();

  ProviderContainer& container_;
  AsyncValue<std::vector<InventoryStockItem>> items_;
  // The controls outlive every arrangement of the filters.
  Gtk::Entry search_;
  Gtk::ComboBoxText type_;
  Gtk::ComboBoxText status_;
  Gtk::Button clear_;
  Gtk::Label* count_ = nullptr;
  Gtk::Box* filters_ = nullptr;
  AsyncContent* content_ = nullptr;
  Gtk::Box* tableHolder_ = nullptr;
  SortableDataTable<InventoryStockItem>* table_ = nullptr;
  // The screen around the panel may take it out and put it back when it
  // redraws; the window then forgets the focus, and the search gets it back.
  sigc::connection focusWatch_;
  bool searchFocused_ = false;
  bool refreshing_ = false;
  bool wide_ = true;
  bool roomy_ = true;
  SubscriptionBag subscriptions_;
};

}  // namespace tarvex
