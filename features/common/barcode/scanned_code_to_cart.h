// SPDX-License-Identifier: MIT
#pragma once
// The sales screen's answer to a scanned code: the product with that code
// into the active cart, then a notice of what happened.
//
//   listener = Gtk::make_managed<BarcodeKeyboardListener>(content, clock, [this](const std::string& code) {
//     scope_.spawn(addScannedCodeToCart(*this, container_, code));
//   });
#include <string>

#include "core/async/task.h"

namespace Gtk {
class Widget;
}

namespace tarvex {

class ProviderContainer;

/// "<name> added to cart" only when the cart took the unit; a refusal has
/// its own notice from the cart; "Product not found: <code>" for an unknown
/// code; the unexpected-error notice with its report for a failure. Each
/// notice only while `context` is still shown; an error also sounds the
/// display's bell. Never throws but for cancellation.
Task<void> addScannedCodeToCart(Gtk::Widget& context, ProviderContainer& container, std::string code);

}  // namespace tarvex
