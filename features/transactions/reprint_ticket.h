// SPDX-License-Identifier: MIT
#pragma once

#include "core/async/task.h"
#include "data/models/transaction_item.h"

namespace Gtk {
class Widget;
}

namespace tarvex {

class ProviderContainer;

/// The sale's ticket printed again: its lines and every product read, then
/// the ticket sent. A failure shows "Could not print the ticket" on `context`
/// while it is mounted.
Task<void> reprintSaleTicket(Gtk::Widget& context, ProviderContainer& container, Sale sale);

}  // namespace tarvex
