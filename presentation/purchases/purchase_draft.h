// SPDX-License-Identifier: MIT
#pragma once
// The lines of the purchase dialog before they are saved: how an added item
// joins the lines, what a stored line is called, the total and the inputs
// the repository takes.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/enums/stock_entity_type.h"
#include "data/models/purchase_item_input.h"
#include "data/tables/purchase_items.h"

namespace tarvex {

class AppLocalizations;

/// One line of the dialog. A line added in the dialog names exactly one of
/// the two ids; a stored line keeps its ids, so both may be empty when its
/// item no longer exists.
struct PurchaseItemDraft {
  std::optional<std::string> ingredientId{};
  std::optional<std::string> productId{};
  std::string name{};
  double quantity = 0;
  double unitaryPriceBuy = 0;

  double total() const { return quantity * unitaryPriceBuy; }
  bool operator==(const PurchaseItemDraft&) const = default;
};

/// Adds `quantity` of an item at `price`: the line of the same item at
/// exactly that price grows in its place; otherwise a new line goes last.
/// The same item at two prices is two lines.
std::vector<PurchaseItemDraft> addPurchaseLine(std::vector<PurchaseItemDraft> lines, StockEntityType kind,
                                               const std::string& id, const std::string& name, double quantity,
                                               double price);

/// Sum of quantity × price in line order, not rounded (as the data layer stores it).
double purchaseDraftTotal(const std::vector<PurchaseItemDraft>& lines);

/// The name of a stored line: its ingredient's, else its product's, from the
/// id-to-name map; "Ingrediente #<id>" or "Producto #<id>" when the map has
/// none; sItemEliminado with neither id.
std::string purchaseLineName(const AppLocalizations& l10n, const std::optional<std::string>& ingredientId,
                             const std::optional<std::string>& productId,
                             const std::map<std::string, std::string>& names);

/// The stored lines of a purchase being corrected, in stored order.
std::vector<PurchaseItemDraft> draftsOfStoredItems(const AppLocalizations& l10n,
                                                   const std::vector<PurchaseItem>& items,
                                                   const std::map<std::string, std::string>& names);

std::vector<PurchaseItemInput> purchaseInputsOf(const std::vector<PurchaseItemDraft>& lines);

/// A quantity or price field's number: none when the text does not read as
/// a number above 0.
std::optional<double> positiveFieldNumber(const std::string& text);

/// "2.0 × " and "2.5 × ": the quantity's plain decimal text, always with a
/// decimal part.
std::string quantityTimesText(const AppLocalizations& l10n, double quantity);

/// A candidate's buying price as the price field takes it: "12.50".
std::string priceFieldText(double price);

}  // namespace tarvex
