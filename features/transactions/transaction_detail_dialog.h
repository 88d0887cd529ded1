// SPDX-License-Identifier: MIT
#pragma once

#include "data/models/transaction_item.h"

namespace Gtk {
class Widget;
}

namespace tarvex {

class ProviderContainer;

/// @brief One recorded sale in full, as it was when opened, with its actions:
/// Edit (administrators), Return and Ticket.
///
/// Widget names: "transaction-detail", "transaction-detail-returns" (the
/// returns badge), "transaction-detail-edit", "transaction-detail-return",
/// "transaction-detail-ticket"; each detail cell's label "detail-cell-label".
struct TransactionDetailDialog {
  static void show(Gtk::Widget& context, ProviderContainer& container, TransactionItem item);
};

}  // namespace tarvex
