// SPDX-License-Identifier: MIT
#pragma once
// CartCheckout: the sale of the cart state holder's active cart, from the
// payment dialog's confirmation to the emptied cart.
//
// The sale is one operation of the sales repository (SalesRepository::
// sellCart): on this device's database one worker job checks the open turn,
// the pre-sale and the stock, stores the sale, empties the cart onto its next
// pre-sale and makes the kitchen orders of the unsent lines; on a client it is
// one command, and the kitchen orders follow it. Nothing is read line by line
// before it. On this device the hand-overs to the other terminals run inside
// that same job, from the rows it stored (the repository's local write): a sale whose
// hand-over fails is rolled back and stores nothing. The state holder keeps
// the cart's state; this class reaches into it only to read the active cart
// and to publish its copies.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "presentation/pos/cart_notifier.h"
#include "repositories/sales/cart_sale.h"

namespace tarvex {

class CartCheckout {
 public:
  explicit CartCheckout(CartNotifier& cart) : cart_(cart) {}
  CartCheckout(const CartCheckout&) = delete;
  CartCheckout& operator=(const CartCheckout&) = delete;

  /// See CartNotifier::processPayment.
  Task<std::optional<std::string>> processPayment(CartNotifier::Payment payment);
  bool inProgress() const noexcept { return inProgress_; }
  bool hasPendingComandas() const noexcept { return pending_.has_value(); }
  Task<bool> sendPendingComandas();

 private:
  struct SoldCart;
  struct PendingComandas {
    std::string preSaleId{};
    std::vector<CartItemViewModel> lines{};
    std::map<std::string, std::int64_t> linesOfProduct{};  ///< in the sold cart, by product id
  };

  Task<std::optional<std::string>> sell(CartNotifier::Payment payment);
  /// The kitchen orders the operation made or left; the lines that got none
  /// because of a failure.
  Task<std::vector<CartItemViewModel>> sendKitchenLines(const SoldCart& sold);
  /// Publishes the instance emptied, without customer or discount, on `preSaleId`.
  void publishEmptied(const std::string& instanceId, const std::string& preSaleId);

  CartNotifier& cart_;
  bool inProgress_ = false;
  std::optional<PendingComandas> pending_;
};

}  // namespace tarvex
