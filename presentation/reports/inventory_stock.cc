// SPDX-License-Identifier: MIT
#include "presentation/reports/inventory_stock.h"

#include <array>
#include <cmath>
#include <cstdio>

#include "core/l10n/app_localizations.h"
#include "core/streams/combinators.h"
#include "core/utils/text_normalizer.h"
#include "core/utils/trim.h"
#include "presentation/filters/filter_description.h"
#include "presentation/formatting/currency_formatter.h"
#include "presentation/mermas/mermas_filter.h"
#include "repositories/ingredients/ingredient_repository_provider.h"
#include "repositories/products/product_repository_provider.h"

namespace tarvex {

// Brings products and ingredients together as one list of stock items, filters it, and supplies
// the labels, filter line and table columns that present it. Both repositories' streams feed
// inventoryStockItemsProvider, and filteredInventoryStockItemsProvider applies the filter state to
// its latest value. An item's status is not stored: status() works it out on each call, and the
// filter, the search and the status column all go through it. The labels shown are also searched,
// so results depend on the language as well as on the data.
std::string inventoryStockStatusLabel(const AppLocalizations& l10n, InventoryStockStatus status) {
  switch (status) {
    case InventoryStockStatus::inStock: return std::string(l10n.sDisponible());
    case InventoryStockStatus::lowStock: return std::string(l10n.sStockBajo());
    case InventoryStockStatus::outOfStock: return std::string(l10n.sSinStock());
    case InventoryStockStatus::inactive: return std::string(l10n.sInactivo());
  }
  // Reached only by a value outside the enumerators. Leaving out a default case lets compilers
  // warn when a new status has no label.
  return {};
}

std::string inventoryStockTypeFilterLabel(const AppLocalizations& l10n, InventoryStockTypeFilter type) {
  switch (type) {
    case InventoryStockTypeFilter::all: return std::string(l10n.sTodos());
    case InventoryStockTypeFilter::product: return std::string(l10n.sProductos());
    case InventoryStockTypeFilter::ingredient: return std::string(l10n.productIngredients());
  }
  return {};
}

namespace {

// Translates the filter's choice into a status to compare with; nullopt means no restriction. The
// filter has the extra choice "all", so the two enumerations cannot simply be cast into each
// other.
std::optional<InventoryStockStatus> inventoryStatusChosen(InventoryStockStatusFilter filter) {
  switch (filter) {
    case InventoryStockStatusFilter::all: return std::nullopt;
    case InventoryStockStatusFilter::inStock: return InventoryStockStatus::inStock;
    case InventoryStockStatusFilter::lowStock: return InventoryStockStatus::lowStock;
    case InventoryStockStatusFilter::outOfStock: return InventoryStockStatus::outOfStock;
    case InventoryStockStatusFilter::inactive: return InventoryStockStatus::inactive;
  }
  return std::nullopt;
}

// The same translation for the type, where nullopt lets both products and ingredients through.
std::optional<StockEntityType> inventoryTypeChosen(InventoryStockTypeFilter filter) {
  switch (filter) {
    case InventoryStockTypeFilter::all: return std::nullopt;
    case InventoryStockTypeFilter::product: return StockEntityType::product;
    case InventoryStockTypeFilter::ingredient: return StockEntityType::ingredient;
  }
  return std::nullopt;
}

}  // namespace

std::string inventoryStockStatusFilterLabel(const AppLocalizations& l10n, InventoryStockStatusFilter status) {
  // Borrows the status labels, so the filter's choices and the table's status column use the same
  // words; only "all" needs a text of its own.
  const std::optional<InventoryStockStatus> chosen = inventoryStatusChosen(status);
  return chosen ? inventoryStockStatusLabel(l10n, *chosen) : std::string(l10n.sTodos());
}

InventoryStockItem InventoryStockItem::fromProduct(const Product& product) {
  // A missing code becomes an empty string, which search and sorting can use without a special
  // case. The unit stays unset, and unitLabel() then gives the general word for a unit.
  return {.id = product.id,
          .entityType = StockEntityType::product,
          .name = product.name,
          .code = product.code.value_or(""),
          .stock = product.stock,
          .minStock = static_cast<double>(product.stockMin),
          .unitCost = product.unitaryPriceBuy,
          .isActive = product.active,
          .unit = std::nullopt};
}

InventoryStockItem InventoryStockItem::fromIngredient(const Ingredient& ingredient) {
  // Ingredients are always marked active here, so status() never reports one built this way as
  // inactive. Unlike products, they bring their own unit.
  return {.id = ingredient.id,
          .entityType = StockEntityType::ingredient,
          .name = ingredient.name,
          .code = ingredient.code.value_or(""),
          .stock = ingredient.stock,
          .minStock = ingredient.stockMin,
          .unitCost = ingredient.unitaryPriceBuy,
          .isActive = true,
          .unit = ingredient.unit};
}

std::string InventoryStockItem::unitLabel(const AppLocalizations& l10n) const {
  return unit ? label(*unit) : std::string(l10n.sUnidad());
}

InventoryStockStatus InventoryStockItem::status() const {
  // The order of the tests decides the result: an inactive item reads as inactive whatever its
  // stock is.
  if (!isActive) return InventoryStockStatus::inactive;
  // Written as a negation so that zero, negative and NaN stock all count as out of stock.
  if (!(stock > 0)) return InventoryStockStatus::outOfStock;
  // The minimum itself is already low: with a minimum of 5, a stock of 5 is low and 5.5 is in
  // stock. With a minimum of 0 nothing is ever low, since stock is above 0 by this point.
  if (stock <= minStock) return InventoryStockStatus::lowStock;
  return InventoryStockStatus::inStock;
}

// With autoDispose off, the chosen filter is kept while no screen is watching it.
const NotifierProvider<InventoryStockFilter> inventoryStockFilterProvider(
    [](Ref&) { return std::make_shared<InventoryStockFilter>(); },
    {.autoDispose = false, .name = "inventoryStockFilterProvider"});

const StreamProvider<std::vector<InventoryStockItem>> inventoryStockItemsProvider(
    [](Ref& ref) -> Stream<std::vector<InventoryStockItem>> {
      // Each result is a whole new list made from both sources, not a change applied to the
      // previous one. Products come first, then ingredients, each group in the order its
      // repository gave.
      return combineLatest(ref.watch(productRepositoryProvider)->watchAll(),
                           ref.watch(ingredientRepositoryProvider)->watchAll(),
                           [](const std::vector<Product>& products, const std::vector<Ingredient>& ingredients) {
                             std::vector<InventoryStockItem> items;
                             items.reserve(products.size() + ingredients.size());
                             for (const Product& p : products) items.push_back(InventoryStockItem::fromProduct(p));
                             for (const Ingredient& i : ingredients) items.push_back(InventoryStockItem::fromIngredient(i));
                             return items;
                           });
    },
    {.autoDispose = false, .name = "inventoryStockItemsProvider"});

const Provider<AsyncValue<std::vector<InventoryStockItem>>> filteredInventoryStockItemsProvider(
    [](Ref& ref) -> AsyncValue<std::vector<InventoryStockItem>> {
      using Result = AsyncValue<std::vector<InventoryStockItem>>;
      // Both the filter and the items are watched, so a change to either runs this again. A filter
      // change only goes over the items already at hand.
      const InventoryStockFilterState filter = ref.watch(inventoryStockFilterProvider);
      const Result items = ref.watch(inventoryStockItemsProvider);
      // Without a value there is nothing to filter, so loading or an error is handed on as it is
      // for the screen to show.
      if (!items.hasValue()) return items;
      return Result::data(filterInventoryStockItems(*currentL10n(), items.value(), filter));
    },
    {.autoDispose = false, .name = "filteredInventoryStockItemsProvider"});

std::vector<InventoryStockItem> filterInventoryStockItems(const AppLocalizations& l10n,
                                                          const std::vector<InventoryStockItem>& items,
                                                          const InventoryStockFilterState& filter) {
  // Trimmed before use, so a search of blanks only counts as no search. The filter count and the
  // filter line trim the same way and must keep agreeing with this.
  const std::string query = trimWhiteSpace(filter.searchQuery);
  const std::optional<StockEntityType> type = inventoryTypeChosen(filter.type);
  const std::optional<InventoryStockStatus> status = inventoryStatusChosen(filter.status);
  std::vector<InventoryStockItem> kept;
  for (const InventoryStockItem& item : items) {
    // The criteria add up: an item must pass type, status and search to be kept. The kept items
    // stay in their incoming order.
    if (type && item.entityType != *type) continue;
    // Worked out once, because both the status test and the search below need it.
    const InventoryStockStatus itemStatus = item.status();
    if (status && itemStatus != *status) continue;
    if (!query.empty()) {
      // A match in any one of the five texts is enough. The whole query is tried against each text
      // separately, so a name and a code typed together do not match across the two fields.
      // Searching for the word shown for low stock finds the items with that status.
      const bool found = TextNormalizer::fuzzyContains(item.name, query) ||
                         TextNormalizer::fuzzyContains(item.code, query) ||
                         TextNormalizer::fuzzyContains(stockEntityTypeLabel(l10n, item.entityType), query) ||
                         TextNormalizer::fuzzyContains(item.unitLabel(l10n), query) ||
                         TextNormalizer::fuzzyContains(inventoryStockStatusLabel(l10n, itemStatus), query);
      if (!found) continue;
    }
    kept.push_back(item);
  }
  return kept;
}

std::string inventoryQuantityText(double value) {
  // snprintf never writes past this size; a longer number would be cut to 63 characters.
  char text[64];
  // Only exactly whole values lose their decimals: 12 reads "12", 12.5 reads "12.50", and 12.001
  // reads "12.00" because it is not whole before formatting.
  if (value == std::round(value)) {
    // -0.0 reads 0.
    std::snprintf(text, sizeof text, "%.0f", value == 0 ? 0.0 : value);
  } else {
    std::snprintf(text, sizeof text, "%.2f", value);
  }
  return text;
}

int activeInventoryStockFilters(const InventoryStockFilterState& filter) {
  // At most 3, one for each criterion: low stock together with a search for "pan" gives 2, and a
  // search of two spaces adds nothing.
  return (filter.status != InventoryStockStatusFilter::all ? 1 : 0) +
         (filter.type != InventoryStockTypeFilter::all ? 1 : 0) +
         (trimWhiteSpace(filter.searchQuery).empty() ? 0 : 1);
}

std::string inventoryStockFilterDescription(const AppLocalizations& l10n, const InventoryStockFilterState& filter) {
  std::optional<std::string> search;
  // A criterion that is not in use stays nullopt instead of becoming an empty text, which is how
  // the description is told that it is unset.
  if (std::string query = trimWhiteSpace(filter.searchQuery); !query.empty()) search = std::move(query);
  std::optional<std::string> type;
  if (filter.type != InventoryStockTypeFilter::all) type = inventoryStockTypeFilterLabel(l10n, filter.type);
  std::optional<std::string> status;
  if (filter.status != InventoryStockStatusFilter::all) status = inventoryStockStatusFilterLabel(l10n, filter.status);
  // Search, type, status is the order in which the parts are handed over.
  return buildFilterDescription(l10n, {{std::string(l10n.sBusqueda()), search},
                                       {std::string(l10n.sTipo()), type},
                                       {std::string(l10n.sEstado()), status}});
}

std::vector<SortableColumn<InventoryStockItem>> inventoryStockColumns(const AppLocalizations& l10n) {
  using Row = InventoryStockItem;
  // The texts are copied out first because the column functions capture them by value. None of
  // those functions holds on to l10n, so the columns can outlive it.
  const std::string product = stockEntityTypeLabel(l10n, StockEntityType::product);
  const std::string ingredient = stockEntityTypeLabel(l10n, StockEntityType::ingredient);
  const std::string noUnit(l10n.sUnidad());
  // Indexed by the status's numeric value, here and in statusLabel. This relies on the four
  // statuses being numbered 0 to 3; a fifth needs a larger array, or statusLabel would read past
  // its end.
  std::array<std::string, 4> statuses;
  for (std::size_t i = 0; i < statuses.size(); ++i)
    statuses[i] = inventoryStockStatusLabel(l10n, static_cast<InventoryStockStatus>(i));
  auto typeLabel = [product, ingredient](const Row& r) {
    return r.entityType == StockEntityType::product ? product : ingredient;
  };
  // Gives the same text as unitLabel(), using the copied word in place of l10n.
  auto unitLabel = [noUnit](const Row& r) { return r.unit ? label(*r.unit) : noUnit; };
  auto statusLabel = [statuses](const Row& r) { return statuses[static_cast<std::size_t>(r.status())]; };
  std::vector<SortableColumn<Row>> columns;
  columns.push_back({.label = std::string(l10n.sTipo()),
                     .sortValue = [typeLabel](const Row& r) -> TableSortValue { return typeLabel(r); },
                     .minWidth = 130});
  // Only the displayed text gets the dash. The sort value stays empty, so items without a code are
  // not ordered as if "-" were their code.
  columns.push_back({.label = std::string(l10n.productCodeLabel()),
                     .sortValue = [](const Row& r) -> TableSortValue { return r.code; },
                     .displayValue = [](const Row& r) { return r.code.empty() ? std::string("-") : r.code; },
                     .minWidth = 130});
  columns.push_back({.label = std::string(l10n.sArticulo()),
                     .sortValue = [](const Row& r) -> TableSortValue { return r.name; },
                     .minWidth = 240});
  // The sort value is the number itself and the text is only for display; compared as text, "10"
  // would come before "9".
  columns.push_back({.label = std::string(l10n.sStock()),
                     .sortValue = [](const Row& r) -> TableSortValue { return r.stock; },
                     .displayValue = [](const Row& r) { return inventoryQuantityText(r.stock); },
                     .numeric = true,
                     .minWidth = 120});
  columns.push_back({.label = std::string(l10n.sMinimo()),
                     .sortValue = [](const Row& r) -> TableSortValue { return r.minStock; },
                     .displayValue = [](const Row& r) { return inventoryQuantityText(r.minStock); },
                     .numeric = true,
                     .minWidth = 120});
  columns.push_back({.label = std::string(l10n.sUnidad()),
                     .sortValue = [unitLabel](const Row& r) -> TableSortValue { return unitLabel(r); },
                     .minWidth = 150});
  // The sort value keeps the unformatted cost, so rounding for display does not affect the order.
  columns.push_back({.label = std::string(l10n.sCostoUnitario()),
                     .sortValue = [](const Row& r) -> TableSortValue { return r.unitCost; },
                     .displayValue = [](const Row& r) { return CurrencyFormatter::formatPrice(r.unitCost); },
                     .numeric = true,
                     .minWidth = 140});
  columns.push_back({.label = std::string(l10n.sValorStock()),
                     .sortValue = [](const Row& r) -> TableSortValue { return r.stockValue(); },
                     .displayValue = [](const Row& r) { return CurrencyFormatter::formatPrice(r.stockValue()); },
                     .numeric = true,
                     .minWidth = 140});
  // Sorts by the translated wording, so the order is that of the labels and not from in stock to
  // inactive.
  columns.push_back({.label = std::string(l10n.productStatus()),
                     .sortValue = [statusLabel](const Row& r) -> TableSortValue { return statusLabel(r); },
                     .minWidth = 140});
  return columns;
}

}  // namespace tarvex
