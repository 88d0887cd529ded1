// SPDX-License-Identifier: MIT
#pragma once
// The purchase dialog: records a delivery of products and ingredients with
// the price paid for each, or corrects a recorded purchase (administrators,
// with a reason).

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/tables/purchase_items.h"
#include "data/tables/purchases.h"

namespace Gtk {
class Widget;
}

namespace tarvex {

class ProviderContainer;

/// A recorded purchase to correct, with its stored lines and the names of
/// its products and ingredients by id.
struct PurchaseCorrection {
  Purchase purchase;
  std::vector<PurchaseItem> items;
  std::map<std::string, std::string> names;
};

/// Opens the dialog (empty without a correction); returns at once.
///
/// Widget names: "purchase-dialog", "purchase-search" (the item search
/// field's), "purchase-quantity", "purchase-price", "purchase-unit",
/// "purchase-add", "purchase-line-<i>", "purchase-line-<i>-text",
/// "purchase-line-<i>-remove", "purchase-notes", "purchase-reason",
/// "purchase-total", "purchase-cancel", "purchase-save".
void showPurchaseDialog(Gtk::Widget& context, ProviderContainer& container,
                        std::optional<PurchaseCorrection> correction = std::nullopt);

}  // namespace tarvex
