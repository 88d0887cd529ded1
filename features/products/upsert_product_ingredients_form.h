// SPDX-License-Identifier: MIT
#pragma once
// The recipe section of the product editor: a search over every ingredient
// and one row per recipe line with its quantity in the ingredient's unit and
// a delete button. It writes only into the editor's form.
//
// Widget names: "product-recipe-search" (the search field),
// "product-recipe-empty", "product-recipe-line-<ingredient id>",
// "product-recipe-quantity-<ingredient id>", "product-recipe-remove-<ingredient id>".
#include <gtkmm/box.h>

#include <memory>
#include <vector>

#include "core/async/spawn.h"
#include "core/streams/subscription.h"
#include "repositories/inventory/inventory_item_view_model.h"

namespace tarvex {

class InventoryItemSearchField;
class ProductFormNotifier;
class ProviderContainer;

class UpsertProductIngredientsForm : public Gtk::Box {
 public:
  UpsertProductIngredientsForm(ProviderContainer& container, std::shared_ptr<ProductFormNotifier> form);
  ~UpsertProductIngredientsForm() override;

  bool loading() const { return loading_; }

 protected:
  void on_size_allocate(Gtk::Allocation& allocation) override;

 private:
  Task<void> loadIngredients();
  void showSearch(std::vector<IngredientViewModel> ingredients);
  void rebuildLines();

  ProviderContainer& container_;
  std::shared_ptr<ProductFormNotifier> form_;
  Gtk::Box* searchHolder_ = nullptr;
  Gtk::Box* lines_ = nullptr;
  bool loading_ = true;
  bool wide_ = true;
  int shownVersion_ = -1;
  Subscription states_;
  AsyncScope scope_;
};

}  // namespace tarvex
