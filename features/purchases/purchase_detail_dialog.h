// SPDX-License-Identifier: MIT
#pragma once
// One recorded purchase: its id, date and notes, its lines and its total;
// an administrator deletes or corrects it from here.

#include <string>

namespace Gtk {
class Widget;
}

namespace tarvex {

class ProviderContainer;

/// Opens the dialog for the purchase; returns at once. It loads once.
///
/// Widget names: "purchase-detail", "purchase-detail-loading",
/// "purchase-detail-error", "purchase-detail-items", "purchase-detail-item-<i>",
/// "purchase-detail-item-<i>-name", "purchase-detail-total",
/// "purchase-detail-delete", "purchase-detail-edit".
void showPurchaseDetailDialog(Gtk::Widget& context, ProviderContainer& container, std::string purchaseId);

}  // namespace tarvex
