// SPDX-License-Identifier: MIT
#pragma once
// One product of the search grid: its icon or picture, name, code, sale
// price and stock; a tap hands the product on. It never takes the keyboard focus, so a scanner
// keeps typing into the screen's listener after a tap.
#include <gtkmm/button.h>

#include <functional>
#include <string>

#include "repositories/inventory/inventory_item_view_model.h"

namespace tarvex {

class ProviderContainer;

struct ProductTileOptions {
  std::function<void(const ProductViewModel&)> onTap;
  /// An edit button when given.
  std::function<void(const ProductViewModel&)> onEdit{};
  /// A button that opens the product's recipe when given.
  std::function<void(const ProductViewModel&)> onRecipe{};
  /// A delete button when given (the tile has asked for confirmation).
  std::function<void(const ProductViewModel&)> onDelete{};
  /// The stock chip only when the stock is below the minimum.
  bool stockChipOnlyWhenLow = false;
  std::string tooltip{};
  /// The product's main picture in place of the icon, read through this
  /// container when given: loaded by the tile itself when it is made, at the
  /// thumbnail's size.
  ProviderContainer* pictures = nullptr;
};

class ProductTile : public Gtk::Button {
 public:
  ProductTile(ProductViewModel product, const ProductTileOptions& options);
  const ProductViewModel& product() const { return product_; }

 protected:
  void on_clicked() override;

 private:
  ProductViewModel product_;
  std::function<void(const ProductViewModel&)> onTap_;
};

}  // namespace tarvex
