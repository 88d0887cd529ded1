// SPDX-License-Identifier: MIT
#pragma once
// The sale of a paid cart as one operation: the checkout with what must be
// true before it (an open turn, the cart's pre-sale still active) and what
// follows from it on this device's own database (the kitchen orders of the
// lines not yet sent, the cart's customer forgotten), and the rows the hand-overs to the
// other terminals need, read inside the same transaction.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/daos/sales_dao.h"
#include "data/tables/comanda_items.h"
#include "data/tables/comandas.h"
#include "data/tables/pre_sales.h"
#include "data/tables/working_turns.h"

namespace tarvex {

/// A line of the paid cart that has not gone to its preparation area yet.
struct CartSaleKitchenLine {
  std::string cartItemId{};
  std::string productId{};
  std::int64_t quantity = 0;
  std::optional<std::string> notes{};
  std::string areaId{};
  /// The lines of the same product in the cart: with one, an order of the
  /// product made before its lines were told apart counts as this line's.
  std::int64_t linesOfProduct = 1;

  bool operator==(const CartSaleKitchenLine&) const = default;
};

struct CartSale {
  /// The sale; an empty `sale.workingTurnId` sells in the open turn.
  Checkout checkout{};
  /// In cart order; each gets a "pendiente" kitchen order with the sale, or
  /// has its unstarted ones sent now.
  std::vector<CartSaleKitchenLine> kitchenLines{};
};

/// What became of a kitchen line.
enum class KitchenLineFate {
  created,   ///< a new order, in `order`
  sent,      ///< its unstarted orders set to "pendiente" now, `sentOrderIds`
  areaGone,  ///< its preparation area no longer exists: no order
  failed,    ///< the order could not be written (`error`); the sale stands
  left,      ///< not handled by the operation: the caller makes the order
};

struct CartSaleKitchenOutcome {
  CartSaleKitchenLine line{};
  KitchenLineFate fate = KitchenLineFate::left;
  std::optional<Comanda> order{};
  std::vector<ComandaItem> orderItems{};
  std::vector<std::string> sentOrderIds{};
  std::string error{};
};

struct CartSaleResult {
  CheckoutResult checkout{};
  std::string workingTurnId{};
  /// The rows as the operation left them, for the hand-overs; none where
  /// the server hands them on itself (client mode).
  std::optional<WorkingTurn> turn{};
  std::optional<PreSale> soldPreSale{};
  std::optional<PreSale> nextPreSale{};
  /// One per kitchen line, in their order.
  std::vector<CartSaleKitchenOutcome> kitchen{};
};

}  // namespace tarvex
