// SPDX-License-Identifier: MIT
#pragma once
// The products tab of the inventory hub: the product search over every
// product (inactive ones too) with edit, delete and export, a barcode scanner
// that opens the scanned product's editor (or a new one with the code), and
// the "New product" button, which preselects the category chosen in the
// search.
//
// Widget names: "products-view", "products-barcode", "products_create".
#include <gtkmm/box.h>

#include <memory>
#include <string>

#include "core/async/clock.h"
#include "core/async/spawn.h"

namespace tarvex {

class ProviderContainer;

class ProductsView : public Gtk::Box {
 public:
  /// `searchKey` keys the search's query and category (the route's name).
  ProductsView(ProviderContainer& container, std::string searchKey = "ProductsRoute",
               std::shared_ptr<Clock> clock = systemClock());
  ~ProductsView() override;

  void openNewProduct();
  /// What a scanned code does: the product that has it opens in its editor,
  /// any other code opens a new product with it.
  Task<void> handleScannedCode(std::string code);

 private:
  ProviderContainer& container_;
  std::string searchKey_;
  AsyncScope scope_;
};

}  // namespace tarvex
