// SPDX-License-Identifier: MIT
#pragma once

// From a confirmed payment to a stored sale: the sales screen and the cart
// sheet hand the dialog's figures, the cart's customer and the total the
// dialog was opened with to the cart's checkout.

#include <functional>
#include <optional>
#include <string>

#include "core/async/task.h"
#include "presentation/pos/payment_form.h"

namespace tarvex {

class ProviderContainer;

struct SalePayment {
  PaymentConfirmation payment;
  std::optional<std::string> customerId;
  /// The grand total the payment dialog showed.
  double total = 0;
};

/// The new sale's id, or none when the checkout refused or failed (it has
/// published why).
using SalesCheckout = std::function<Task<std::optional<std::string>>(ProviderContainer& container, SalePayment sale)>;

/// The active cart's checkout through the cart's state holder.
Task<std::optional<std::string>> checkoutActiveCart(ProviderContainer& container, SalePayment sale);

}  // namespace tarvex
