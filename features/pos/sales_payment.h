// SPDX-License-Identifier: MIT
#pragma once
// The sales screen's payment and tickets, shared by the cart panel and the
// cart sheet: the payment dialog over the checkout, the success notice and
// the sale's ticket; the pre-sale ticket of an open cart.

#include <functional>
#include <optional>
#include <string>

#include <type_traits>

#include "core/async/spawn.h"
#include "core/async/task.h"
#include "presentation/pos/payment_checkout.h"

namespace Gtk {
class Widget;
}

namespace tarvex {

class ProviderContainer;
struct CartInstanceViewModel;

/// Runs a cart operation on its own, whatever it answers: the state holder
/// reports refusals itself, and the operation ends even if the screen goes.
template <class T>
Task<void> discardCartResult(Task<T> operation) {
  co_await std::move(operation);
}
template <class T>
void runCartOperation(Task<T> operation) {
  if constexpr (std::is_void_v<T>)
    spawn(std::move(operation));
  else
    spawn(discardCartResult(std::move(operation)));
}

/// Opens the payment dialog for `total`. On confirmation the checkout runs
/// with the customer `customerId` gives at that moment; no sale id leaves the
/// dialog open. A sale id, with `screen` still shown, closes the dialog,
/// shows the success notice and, when chosen, prints the sale's ticket.
/// Completes when the dialog has closed.
Task<void> paySalesCart(Gtk::Widget& screen, ProviderContainer& container, double total,
                        std::function<std::optional<std::string>()> customerId, SalesCheckout checkout);

/// The stored sale's ticket; a sale that cannot be read back prints nothing
/// and says nothing; a failure shows the print-error notice, a missing
/// printer only once until a ticket prints (missingPrinterNoticeProvider).
Task<void> printSalesVoucher(Gtk::Widget& screen, ProviderContainer& container, std::string saleId);

/// The open cart's pre-sale ticket, for administrators, managers and
/// cashiers only (anyone else: nothing, no message).
Task<void> printSalesPreSale(Gtk::Widget& screen, ProviderContainer& container, CartInstanceViewModel instance);

}  // namespace tarvex
