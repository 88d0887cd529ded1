// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/tables/areas.h"
#include "data/tables/cart_instances.h"
#include "data/tables/comanda_items.h"
#include "data/tables/comandas.h"
#include "data/tables/products.h"
#include "data/tables/users.h"
#include "data/tables/working_turns.h"

namespace tarvex {

/// @brief One kitchen order with the rows around it, for the order history
/// and its detail dialog. Plain data: no value equality, no text form.
struct ComandaHistoryEntry {
  Comanda comanda;
  std::optional<Area> area;
  /// The order's lines with their products; a line whose product is gone is left out.
  std::vector<std::pair<ComandaItem, Product>> items;
  std::optional<CartInstance> cartInstance;  ///< the cart of the order's pre-sale
  std::optional<User> user;                  ///< the owner of that cart
  std::optional<WorkingTurn> workingTurn;

  /// From a sync-query object keyed by the field names; each element of
  /// "items" is an object with "item" and "product".
  /// @throw std::invalid_argument when "comanda" is missing or a part is malformed.
  static ComandaHistoryEntry fromJson(const nlohmann::ordered_json& json);
};

}  // namespace tarvex
