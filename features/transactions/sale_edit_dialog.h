// SPDX-License-Identifier: MIT
#pragma once

#include "data/models/transaction_item.h"

namespace Gtk {
class Widget;
}

namespace tarvex {

class ProviderContainer;

/// @brief The correction of a recorded sale: its lines (locked, with why,
/// when the sale has returns or came from a checkout), the payment, the
/// discount, the previewed totals and the reason; Save while anything changed.
///
/// Widget names: "sale-edit", "sale-edit-lock" (the notice), "sale-edit-line"
/// (each row), "sale-edit-line-locked", "sale-edit-line-minus",
/// "sale-edit-line-plus", "sale-edit-line-price", "sale-edit-line-remove",
/// "sale-edit-add", "sale-edit-subtotal", "sale-edit-discount-total",
/// "sale-edit-tax", "sale-edit-total", "sale-edit-change", "sale-edit-paid",
/// "sale-edit-method", "sale-edit-reference", "sale-edit-reason",
/// "sale-edit-discount", "sale-edit-discount-type", "sale-edit-cancel", "sale-edit-save".
struct SaleEditDialog {
  static void show(Gtk::Widget& context, ProviderContainer& container, TransactionItem item);
};

}  // namespace tarvex
