// SPDX-License-Identifier: MIT
#include "presentation/stocks/inventory_item_search.h"

#include "core/l10n/app_localizations.h"
#include "core/utils/text_normalizer.h"
#include "presentation/formatting/currency_formatter.h"
#include "presentation/formatting/stock_quantity_format.h"
#include "presentation/formatting/unit_symbol.h"

namespace tarvex {

// Filters the items for the search field and words the second line of an entry. The result holds
// pointers into `items`, not copies, so it is valid only while the caller keeps that vector alive
// and unchanged. The subtitle takes its language from currentL10n at each call, so its texts must
// be built again after a change of language.
std::vector<const InventoryItemViewModel*> matchingInventoryItems(const std::vector<InventoryItemViewModel>& items,
                                                                  const std::string& text) {
  std::vector<const InventoryItemViewModel*> offered;
  for (const InventoryItemViewModel& item : items) {
    if (text.empty() || TextNormalizer::fuzzyContains(itemName(item), text)) offered.push_back(&item);
  }
  return offered;
}

InventoryItemSubtitle inventoryItemSubtitle(const InventoryItemViewModel& item) {
  const auto l10n = currentL10n();
  // The generic lambda reads the same-named field from whichever kind of item the variant holds.
  const double priceBuy = std::visit([](const auto& value) { return value.unitaryPriceBuy; }, item);
  const double stock = std::visit([](const auto& value) { return value.stock; }, item);
  std::string quantity = formatStockQuantity(stock);
  // get_if gives null for any other kind, so only an ingredient gets a unit after its number.
  if (const auto* ingredient = std::get_if<IngredientViewModel>(&item)) quantity += " " + unitSymbol(ingredient->unit);
  return InventoryItemSubtitle{.priceLabel = std::string(l10n->sPrecioUnitario()) + ": ",
                               .price = l10n->sArg0(CurrencyFormatter::formatPrice(priceBuy)),
                               .stock = l10n->sArg03(quantity + " en stock"),
                               .lowStock = isStockMin(item)};
}

}  // namespace tarvex
