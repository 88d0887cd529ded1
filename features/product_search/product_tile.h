// SPDX-License-Identifier: MIT
#pragma once
// One product of the search grid: its icon or picture, name, code, sale
// price and stock; a tap hands the product on. Its recipe, edit and delete
// buttons lie over the tile, beside its tap area rather than inside it, so the
// pointer and a screen reader reach each of them. A click never takes the
// keyboard focus, so a scanner keeps typing into the screen's listener after a
// tap. A text tile can show another product in place (a keystroke's new list
// reuses the grid's tiles).
#include <gtkmm/overlay.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "repositories/inventory/inventory_item_view_model.h"

namespace Gtk {
class Box;
class Button;
class Label;
}  // namespace Gtk

namespace tarvex {

class ProviderContainer;

/// A tile's size: the grid's page is counted in tiles.
inline constexpr int kProductTileWidth = 168;
constexpr int productTileHeight(bool withPicture) { return withPicture ? 144 : 124; }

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

class ProductTile : public Gtk::Overlay {
 public:
  ProductTile(ProductViewModel product, const ProductTileOptions& options);
  const ProductViewModel& product() const { return product_; }
  /// The tap area ("product-tile-<id>"): a push button named after the product.
  Gtk::Button& tapArea() { return *body_; }

  /// Shows `product` instead, changing only what differs; false (nothing
  /// changed) for a tile with a picture, which is made anew instead.
  bool showProduct(const ProductViewModel& product);
  /// Kept hidden for a later list: no longer found by its product's name.
  void hideProduct();

 private:
  void showStock();

  ProductViewModel product_;
  std::function<void(const ProductViewModel&)> onTap_;
  bool stockChipOnlyWhenLow_ = false;
  bool withPicture_ = false;
  Gtk::Button* body_ = nullptr;
  Gtk::Label* name_ = nullptr;
  Gtk::Label* code_ = nullptr;
  Gtk::Label* price_ = nullptr;
  Gtk::Box* bottom_ = nullptr;
  Gtk::Widget* chip_ = nullptr;
  std::vector<std::pair<Gtk::Widget*, std::string>> actions_;  // each with its name's start
};

}  // namespace tarvex
