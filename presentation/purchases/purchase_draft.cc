// SPDX-License-Identifier: MIT
#include "presentation/purchases/purchase_draft.h"

#include <cmath>
#include <cstdio>

#include "core/l10n/app_localizations.h"
#include "presentation/forms/number_input_rules.h"
#include "presentation/formatting/tarvex_validators.h"

namespace tarvex {

// Holds the arithmetic and conversions behind the purchase dialog's lines. New lines are built up
// by adding items, or existing ones are rebuilt from a stored purchase, and both become repository
// inputs at the end. The functions share no state: they take the lines and return new values, so
// the caller must keep the returned list.
std::vector<PurchaseItemDraft> addPurchaseLine(std::vector<PurchaseItemDraft> lines, StockEntityType kind,
                                               const std::string& id, const std::string& name, double quantity,
                                               double price) {
  const bool ingredient = kind == StockEntityType::ingredient;
  for (PurchaseItemDraft& line : lines) {
    // Only the id of the requested kind is compared, so an ingredient and a product with the same
    // id text stay apart; a line lacking that id never matches.
    const std::optional<std::string>& lineId = ingredient ? line.ingredientId : line.productId;
    // The comparison of prices is exact. Adding 3 at 12.50 to a line of 2 at 12.50 makes it 5,
    // whereas 3 at 12.51 starts a second line. A line that grows keeps its first name.
    if (lineId == id && line.unitaryPriceBuy == price) {
      line.quantity += quantity;
      return lines;
    }
  }
  PurchaseItemDraft added{.name = name, .quantity = quantity, .unitaryPriceBuy = price};
  (ingredient ? added.ingredientId : added.productId) = id;
  lines.push_back(std::move(added));
  return lines;
}

// No lines give 0; 2 at 12.50 and 3 at 1 give 28.
double purchaseDraftTotal(const std::vector<PurchaseItemDraft>& lines) {
  double total = 0;
  for (const PurchaseItemDraft& line : lines) total += line.total();
  return total;
}

// The ingredient takes precedence if both ids are set. An id absent from the map still shows in
// the text, which tells it apart from a line that has no id at all.
std::string purchaseLineName(const AppLocalizations& l10n, const std::optional<std::string>& ingredientId,
                             const std::optional<std::string>& productId,
                             const std::map<std::string, std::string>& names) {
  auto named = [&names](const std::string& id, const char* fallback) {
    const auto found = names.find(id);
    return found != names.end() ? found->second : std::string(fallback) + id;
  };
  if (ingredientId) return named(*ingredientId, "Ingrediente #");
  if (productId) return named(*productId, "Producto #");
  return std::string(l10n.sItemEliminado());
}

std::vector<PurchaseItemDraft> draftsOfStoredItems(const AppLocalizations& l10n,
                                                   const std::vector<PurchaseItem>& items,
                                                   const std::map<std::string, std::string>& names) {
  std::vector<PurchaseItemDraft> lines;
  lines.reserve(items.size());
  for (const PurchaseItem& item : items) {
    // The name is resolved now and stored in the draft, so later changes to the map do not reach
    // it.
    lines.push_back({.ingredientId = item.ingredientId,
                     .productId = item.productId,
                     .name = purchaseLineName(l10n, item.ingredientId, item.productId, names),
                     .quantity = item.quantity,
                     .unitaryPriceBuy = item.unitaryPriceBuy});
  }
  return lines;
}

// Names and totals are left behind: the inputs identify an item by its ids and carry quantity and
// price. The order of the lines is kept.
std::vector<PurchaseItemInput> purchaseInputsOf(const std::vector<PurchaseItemDraft>& lines) {
  std::vector<PurchaseItemInput> inputs;
  inputs.reserve(lines.size());
  for (const PurchaseItemDraft& line : lines) {
    inputs.push_back({.ingredientId = line.ingredientId,
                      .productId = line.productId,
                      .quantity = line.quantity,
                      .unitaryPriceBuy = line.unitaryPriceBuy});
  }
  return inputs;
}

std::optional<double> positiveFieldNumber(const std::string& text) {
  // The validator returns a message when it refuses the text. "invalid" only serves as that
  // message and is not shown; its presence alone means there is no number to parse.
  if (TarvexValidators::positiveNumber(text, "invalid")) return std::nullopt;
  return parseNumberInput(text);
}

std::string quantityTimesText(const AppLocalizations& l10n, double quantity) { return l10n.sArg02(quantity); }

std::string priceFieldText(double price) {
  char text[64];
  // Rounds to the field's two decimals, so 3.14159 becomes "3.14" and reading the field back gives
  // the rounded price.
  std::snprintf(text, sizeof text, "%.2f", price);
  return text;
}

}  // namespace tarvex
