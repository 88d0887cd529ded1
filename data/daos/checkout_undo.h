// SPDX-License-Identifier: MIT
#pragma once

#include <string>

#include "core/async/task.h"

namespace tarvex {

class AppDatabase;

/// A stored checkout to take back, with what it added to its working turn
/// (CheckoutResult::turnSalesAdded and turnTaxAdded).
struct CheckoutUndo {
  std::string saleId{};
  std::string workingTurnId{};
  double turnSalesAdded = 0.0;
  double turnTaxAdded = 0.0;
  /// The pre-sale the checkout bound the cart to next (CheckoutResult::preSaleId).
  std::string nextPreSaleId{};
};

/// Takes a checkout back as one worker job, whoever is signed in: deletes the
/// sale and its lines, lowers the turn's sales and tax totals by exactly what
/// the checkout added, and leaves the stock as it stood before the payment:
/// the lines go back to their cart, where every line holds its units (the
/// next checkout of them moves no stock, as for any cart line); the next
/// pre-sale, still active and unused, is cancelled so that the cart is bound
/// to the sold one again once that is active. Nothing is changed when any
/// step fails.
/// @throw Refusal saleNotFound when the sale is not stored (already taken back)
Task<void> undoCheckout(AppDatabase& database, CheckoutUndo undo);

}  // namespace tarvex
