// SPDX-License-Identifier: MIT
#pragma once
// What a product is made of, for the kitchen or bar preparing a kitchen-order
// line: each ingredient with its quantity per unit and, for two or more
// units ordered, the total of the order. It only reads, once.
//
// Widget names: "product-recipe-dialog", "product-recipe-dialog-row-<id>",
// "product-recipe-dialog-total-<id>".
#include <cstdint>

#include "core/async/task.h"
#include "data/tables/products.h"

namespace Gtk {
class Widget;
}

namespace tarvex {

class ProviderContainer;

Task<void> showProductRecipeDialog(Gtk::Widget& context, ProviderContainer& container, Product product,
                                   std::int64_t quantity);

}  // namespace tarvex
