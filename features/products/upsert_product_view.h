// SPDX-License-Identifier: MIT
#pragma once
// The product editor: a dialog that creates a product (no parameter) or
// edits one, with its prices, stock, status, pictures and recipe; a new
// product's selling price follows its cost until the user types one.
//
// Widget names: "product-form" (the body), "product-form-name",
// "product-form-code", "product-form-scan", "product-form-area",
// "product-form-category", "product-form-description",
// "product-form-price-buy" (its label "product-form-price-buy-title"),
// "product-form-price-sell", "product-form-stock", "product-form-stock-min",
// "product-form-active", "product-form-cancel", "product-form-save".
#include <optional>
#include <string>

#include "presentation/products/product_form_model.h"

namespace Gtk {
class Widget;
}

namespace tarvex {

class ProviderContainer;

struct UpsertProductViewArgs {
  std::optional<UpsertProductParam> param{};
  /// A new product only: its code (a non-empty one) and its category.
  std::optional<std::string> prefillCode{};
  std::optional<std::string> initialCategoryId{};
};

/// Opens the editor over the context's window; returns at once.
void showUpsertProductView(Gtk::Widget& context, ProviderContainer& container, UpsertProductViewArgs args = {});

/// Opens the editor of the stored product (with its recipe), read first.
Task<void> showUpsertProductViewFor(Gtk::Widget& context, ProviderContainer& container, std::string productId);

}  // namespace tarvex
