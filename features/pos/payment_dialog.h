// SPDX-License-Identifier: MIT
#pragma once
// The dialog in which the cashier takes the payment of the active cart: the
// total, the method, the customer's currency and amount (or the payment's
// reference), the change, and the confirmation handed to the checkout. It
// stores nothing itself.

#include <functional>

#include "core/async/task.h"
#include "presentation/pos/payment_form.h"

namespace Gtk {
class Widget;
}

namespace tarvex {

class ProviderContainer;

/// The confirmation callback of the dialog: the payment's figures and a way
/// to close the dialog (the callback closes it after a payment that went
/// through). Answering false leaves the dialog open, as typed.
using PaymentDialogConfirm = std::function<Task<bool>(PaymentConfirmation payment, std::function<void()> close)>;

/// Opens the dialog for `total` (base currency) over the context's window; a
/// press on the barrier does not close it. Completes when it has closed.
///
/// Widget names: "payment-dialog", "payment-total", "payment-loading",
/// "payment-message" (a load error, the invalid rate), "payment-method",
/// "payment-no-methods", "payment-currency", "payment-amount",
/// "payment-amount-hint", "payment-amount-error", "payment-fill-total",
/// "payment-change", "payment-change-amount", "payment-evidence",
/// "payment-evidence-error", "payment-print-ticket", "payment-cancel",
/// "payment-confirm".
Task<void> showPaymentDialog(Gtk::Widget& context, ProviderContainer& container, double total,
                             PaymentDialogConfirm onConfirm);

}  // namespace tarvex
