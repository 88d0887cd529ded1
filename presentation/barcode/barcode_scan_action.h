// SPDX-License-Identifier: MIT
#pragma once
// What the sales screen does with a scanned code: the product that carries
// exactly that code goes into the active cart. The screen shows the outcome.
#include <exception>
#include <string>

#include "core/async/task.h"

namespace tarvex {

class ProviderContainer;

/// The screens that act on scanned codes.
enum class BarcodeAction { pos, products, ingredients };

struct BarcodeScanOutcome {
  enum class Kind {
    /// One unit is in the cart.
    added,
    /// The cart refused it (no stock, a failed hand-over) and has said why.
    refused,
    /// No product has that code.
    notFound,
    /// The look-up or the addition failed (two products sharing the code too).
    failed,
  };
  Kind kind = Kind::failed;
  std::string productName;
  std::exception_ptr error;
};

/// Looks the code up in this device's database (the replica on a client)
/// and adds the product through the cart's state holder, awaiting the
/// addition: only an addition that really happened is `added`. Never throws
/// but for cancellation.
Task<BarcodeScanOutcome> addScannedProductToCart(ProviderContainer& container, std::string code);

}  // namespace tarvex
