// SPDX-License-Identifier: MIT
#pragma once

#include <optional>

#include "data/tables/returns.h"
#include "data/models/transaction_item.h"

namespace Gtk {
class Widget;
}

namespace tarvex {

class ProviderContainer;

/// @brief A return of goods against one sale: the sale found (or given), the
/// units per line, the reason, the notes and the refund it gives.
///
/// Widget names: "return-dialog", "return-search", "return-search-result"
/// (each found sale), "return-search-empty", "return-selected-sale",
/// "return-change-sale", "return-line" (each line), "return-line-minus",
/// "return-line-plus", "return-line-value", "return-reason", "return-notes",
/// "return-total", "return-cancel", "return-confirm".
struct ReturnDialog {
  static void show(Gtk::Widget& context, ProviderContainer& container,
                   std::optional<TransactionItem> preselectedSale = std::nullopt);
};

/// @brief One recorded return, read-only, with View transaction and, for an
/// administrator, Delete.
///
/// Widget names: "return-detail", "return-detail-view-sale", "return-detail-delete".
struct ReturnDetailDialog {
  static void show(Gtk::Widget& context, ProviderContainer& container, SaleReturn saleReturn);
};

}  // namespace tarvex
