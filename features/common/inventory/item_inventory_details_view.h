// SPDX-License-Identifier: MIT
#pragma once
// The read-only summary of a product or an ingredient: general information,
// prices and stock, a product's status, the pictures and a product's recipe.
//
// Widget names: "item-details", "item-details-code", "item-details-area",
// "item-details-buy-label", "item-details-stock", "item-details-stock-min",
// "item-details-status", "item-details-recipe" and its lines
// "item-details-recipe-<ingredient id>".
#include <gtkmm/box.h>

#include "core/streams/subscription.h"
#include "repositories/inventory/inventory_item_view_model.h"

namespace Gtk {
class Label;
}

namespace tarvex {

class ProviderContainer;

class ItemInventoryDetailsView : public Gtk::Box {
 public:
  ItemInventoryDetailsView(ProviderContainer& container, InventoryItemViewModel item);
  ~ItemInventoryDetailsView() override;

 private:
  Gtk::Widget* generalSection();
  Gtk::Widget* pricesSection();
  Gtk::Widget* statusSection(const ProductViewModel& product);
  Gtk::Widget* imagesSection();
  Gtk::Widget* ingredientsSection(const ProductViewModel& product);

  ProviderContainer& container_;
  InventoryItemViewModel item_;
  Gtk::Label* area_ = nullptr;
  Subscription areas_;
};

}  // namespace tarvex
