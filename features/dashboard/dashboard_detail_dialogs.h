// SPDX-License-Identifier: MIT
#pragma once
// The read-only details of a product or an ingredient, opened from the
// dashboard's best sellers and stock alerts. Each reads its record once
// through the cached look-ups by id, so opening the same id again shows the
// record as first read.
#include <string>

namespace Gtk {
class Widget;
}

namespace tarvex {

class ProviderContainer;

/// Widget names: "dashboard-detail" (the body), "dashboard-detail-loading",
/// "dashboard-detail-error", "dashboard-detail-not-found" (its text
/// "dashboard-detail-not-found-text"), "dashboard-detail-name", the cells
/// "dashboard-detail-<field>" (id, name, status, code, description,
/// category, area, tax, buy, sell, stock, min-stock, unit) and their values
/// "dashboard-detail-<field>-value".
struct ProductDetailDialog {
  /// Opens the dialog titled `name` over `context`'s window; returns at once.
  static void show(Gtk::Widget& context, ProviderContainer& container, const std::string& productId,
                   const std::string& name);
};

struct IngredientDetailDialog {
  static void show(Gtk::Widget& context, ProviderContainer& container, const std::string& ingredientId,
                   const std::string& name);
};

}  // namespace tarvex
