// SPDX-License-Identifier: MIT
#pragma once
// The cart sheet of narrow screens: a full-height sheet over the sales
// screen with the active cart's lines, customer, discount and total and the
// clear, pre-sale and pay actions, laid out for touch.

#include <memory>

#include "core/async/clock.h"
#include "repositories/cart/cart_view_models.h"
#include "presentation/pos/payment_checkout.h"

namespace Gtk {
class Widget;
}

namespace tarvex {

class ProviderContainer;

/// Opens the sheet over `screen`'s window, showing `openedWith` while the
/// cart state has no value. Returns at once. Its lines are updated in
/// place: a line that enters slides in and the list scrolls to it, a grown
/// quantity and the units' count pulse (on `clock`).
///
/// Widget names: "sales-cart-sheet", "sales-sheet-close", "sales-sheet-empty",
/// "sales-sheet-continue", the cart header (cart_header.h), "sales-sheet-count",
/// "sales-sheet-count-pulse", "sales-sheet-lines" (the list),
/// "sales-sheet-line-<index>" with "sales-sheet-line-minus-<index>",
/// "sales-sheet-line-plus-<index>", and "-image", "-quantity",
/// "-quantity-pulse", "-total" and the fire timing and note under the
/// prefix "sales-sheet-line-<index>" (cart_item_controls.h),
/// "sales-sheet-total", "sales-sheet-clear",
/// "sales-sheet-print", "sales-sheet-pay".
void showSalesCartSheet(Gtk::Widget& screen, ProviderContainer& container, CartInstanceViewModel openedWith,
                        SalesCheckout checkout, std::shared_ptr<Clock> clock = systemClock());

}  // namespace tarvex
