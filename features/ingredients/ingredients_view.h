// SPDX-License-Identifier: MIT
#pragma once
// The ingredients tab of the inventory hub: a search by name over every
// ingredient as a grid of cards (details, edit, delete), a barcode scanner
// that opens the scanned ingredient's editor (or a new one with the code),
// the export of the listed ingredients and the "New ingredient" button.
//
// Widget names: "ingredients-view", "ingredients-search", "ingredients-clear",
// "ingredients-export" (its items "ingredients-export-xls", "-pdf", "-print"),
// "ingredients-empty", "ingredients-error", "ingredients-barcode",
// "ingredients_create".
#include <gtkmm/box.h>

#include <memory>
#include <string>

#include "core/async/clock.h"
#include "core/async/spawn.h"
#include "core/providers/async_value.h"
#include "core/streams/subscription.h"
#include "repositories/inventory/inventory_item_view_model.h"

namespace Gtk {
class Entry;
class Stack;
}  // namespace Gtk

namespace tarvex {

class AsyncContent;
class InventoryItemGrid;
enum class TableExportFormat;
class ProviderContainer;

class IngredientsView : public Gtk::Box {
 public:
  explicit IngredientsView(ProviderContainer& container, std::shared_ptr<Clock> clock = systemClock());
  ~IngredientsView() override;

  const std::string& instanceId() const { return instanceId_; }

 private:
  void render(const AsyncValue<std::vector<IngredientViewModel>>& ingredients);
  Task<void> deleteIngredient(std::string id);
  Task<void> exportAs(TableExportFormat format);

  ProviderContainer& container_;
  std::string instanceId_;
  Gtk::Entry* search_ = nullptr;
  AsyncContent* states_ = nullptr;
  InventoryItemGrid* grid_ = nullptr;
  bool exporting_ = false;
  Subscription query_;
  Subscription list_;
  AsyncScope scope_;
};

}  // namespace tarvex
