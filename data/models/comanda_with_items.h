// SPDX-License-Identifier: MIT
#pragma once

#include <utility>
#include <vector>

#include "data/tables/comanda_items.h"
#include "data/tables/comandas.h"
#include "data/tables/products.h"

namespace tarvex {

/// A kitchen-order line with the product row it names.
using ComandaItemWithProduct = std::pair<ComandaItem, Product>;

/// @brief A kitchen order with its lines, as the order board and the sales
/// screen show it. An order without lines, or whose lines' products are all
/// gone, has an empty list.
struct ComandaWithItems {
  Comanda comanda;
  std::vector<ComandaItemWithProduct> items;

  bool operator==(const ComandaWithItems&) const = default;
};

}  // namespace tarvex
