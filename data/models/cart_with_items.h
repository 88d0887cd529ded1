// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "data/tables/cart_instances.h"
#include "data/tables/cart_items.h"
#include "data/tables/products.h"

namespace tarvex {

/// @brief A cart line with the product row it names.
struct CartItemWithProduct {
  CartItem item;
  Product product;

  bool operator==(const CartItemWithProduct&) const = default;
};

/// @brief An open cart with its lines; a cart without lines has an empty list.
struct CartInstanceWithItems {
  CartInstance instance;
  std::vector<CartItemWithProduct> items;

  bool operator==(const CartInstanceWithItems&) const = default;
};

}  // namespace tarvex
