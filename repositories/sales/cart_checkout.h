// SPDX-License-Identifier: MIT
#pragma once
// CartCheckout: the sale of the active cart, from the payment dialog's
// confirmation to the emptied cart.
//
// The sale is one operation of the sales repository (SalesRepository::
// sellCart): on this device's database one worker job checks the open turn,
// the pre-sale and the stock, stores the sale, empties the cart onto its next
// pre-sale, forgets its customer and makes the kitchen orders of the unsent
// lines (sellCartOn, cart_sale_job.h), with their hand-overs to the other
// terminals from the rows it stored: a sale whose hand-over fails is rolled
// back and stores nothing. On a client it is one
// command, and the kitchen orders follow it. Nothing is read line by line
// before it. The cart's holder keeps the carts: the checkout reads the active
// one from it and publishes the emptied copy.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "repositories/cart/cart_view_models.h"
#include "repositories/sales/cart_sale.h"

namespace tarvex {

class CartHolder;
class ProviderContainer;

/// What the payment dialog confirmed; amounts in the base currency.
struct CartPayment {
  std::string method{};  ///< the payment method's id
  double amountPaid = 0;
  double change = 0;
  std::optional<std::string> currencyId{};
  std::optional<std::string> customerId{};
  std::optional<std::string> evidence{};
  double exchangeRate = 1;
  double total = 0;  ///< the grand total the dialog showed
};

class CartCheckout {
 public:
  /// Reads the repositories and the sign-in from `container` at each call.
  explicit CartCheckout(ProviderContainer& container) : container_(container) {}
  CartCheckout(const CartCheckout&) = delete;
  CartCheckout& operator=(const CartCheckout&) = delete;

  /// Sells the active cart: the new sale's id, or none when refused, failed
  /// or undone (the reason told). A stored sale whose kitchen orders could
  /// not all be made is still reported: its id comes back.
  Task<std::optional<std::string>> processPayment(CartHolder& cart, CartPayment payment);
  bool inProgress() const noexcept { return inProgress_; }
  /// A stored sale left lines without their kitchen order.
  bool hasPendingComandas() const noexcept { return pending_.has_value(); }
  /// Makes the kitchen orders the last sale could not; true when none is
  /// left (the failure told otherwise).
  Task<bool> sendPendingComandas(CartHolder& cart);

 private:
  struct SoldCart;
  struct PendingComandas {
    std::string preSaleId{};
    std::vector<CartItemViewModel> lines{};
    std::map<std::string, std::int64_t> linesOfProduct{};  ///< in the sold cart, by product id
  };

  Task<std::optional<std::string>> sell(CartHolder& cart, CartPayment payment);
  /// The kitchen orders the operation made or left; the lines that got none
  /// because of a failure.
  Task<std::vector<CartItemViewModel>> sendKitchenLines(CartHolder& cart, const SoldCart& sold);

  ProviderContainer& container_;
  bool inProgress_ = false;
  std::optional<PendingComandas> pending_;
};

}  // namespace tarvex
