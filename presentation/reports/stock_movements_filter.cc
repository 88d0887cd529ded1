// SPDX-License-Identifier: MIT
#include "presentation/reports/stock_movements_filter.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <utility>

#include "core/l10n/app_localizations.h"
#include "core/streams/combinators.h"
#include "core/utils/text_normalizer.h"
#include "presentation/filters/filter_description.h"
#include "presentation/formatting/unit_symbol.h"
#include "presentation/purchases/purchases_filter.h"
#include "repositories/ingredients/ingredient_repository_provider.h"
#include "repositories/products/product_repository_provider.h"
#include "repositories/stock_movements/stock_movement_repository_provider.h"

namespace tarvex {

// Turns the stored stock movements into the rows, texts and columns of a report. The filter
// state's range and type form the key of a stream that joins movements with ingredients and
// products and gives each movement its article's name; the search text is then applied to those
// rows in memory. The quantity text, the filter line and the table columns are plain functions
// over the same rows and filter state, and keep no state of their own.
const NotifierProvider<StockMovementsFilter> stockMovementsFilterProvider(
    [](Ref&) { return std::make_shared<StockMovementsFilter>(); },
    {.autoDispose = false, .name = "stockMovementsFilterProvider"});

std::vector<EnrichedMovement> enrichMovements(const std::vector<StockMovement>& movements,
                                              const std::vector<Ingredient>& ingredients,
                                              const std::vector<Product>& products) {
  // Both maps hold views and pointers into the argument vectors, which spares copying the articles
  // but ties the maps to this call; they must not be kept or returned. Should an id occur twice,
  // the later article wins.
  std::map<std::string_view, const Ingredient*> ingredientsById;
  for (const Ingredient& ingredient : ingredients) ingredientsById[ingredient.id] = &ingredient;
  std::map<std::string_view, const Product*> productsById;
  for (const Product& product : products) productsById[product.id] = &product;
  std::vector<EnrichedMovement> rows;
  rows.reserve(movements.size());
  for (const StockMovement& movement : movements) {
    EnrichedMovement row{.itemName = {}, .movement = movement, .unit = std::nullopt};
    // An ingredient and a product may carry the same id, so the entity type decides which map is
    // searched. Whatever is not an ingredient is looked up as a product, and such a row keeps no
    // unit, which later leaves its quantity text without a suffix.
    if (movement.entityType == StockEntityType::ingredient) {
      if (auto found = ingredientsById.find(movement.entityId); found != ingredientsById.end()) {
        row.itemName = found->second->name;
        row.unit = found->second->unit;
      } else {
        row.itemName = "Ingrediente #" + movement.entityId;
      }
    } else if (auto found = productsById.find(movement.entityId); found != productsById.end()) {
      row.itemName = found->second->name;
    } else {
      row.itemName = "Producto #" + movement.entityId;
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::vector<EnrichedMovement> searchEnrichedMovements(const std::vector<EnrichedMovement>& rows,
                                                      const std::string& query) {
  if (query.empty()) return rows;
  // Lower-cased once before the loop, since the same needle is compared with up to four texts per
  // row.
  const std::string needle = TextNormalizer::lowerCase(query);
  auto has = [&needle](std::string_view text) {
    return TextNormalizer::lowerCase(text).find(needle) != std::string::npos;
  };
  std::vector<EnrichedMovement> found;
  for (const EnrichedMovement& row : rows) {
    const StockMovement& m = row.movement;
    // The reason is optional and is tested for presence before it is read. The tests are joined by
    // "or", so a row matching in several fields is still added once, and the result keeps the
    // input's order.
    if (has(row.itemName) || (m.reason && has(*m.reason)) || has(m.id) || has(m.entityId)) found.push_back(row);
  }
  return found;
}

namespace {

// What the repository is asked: the filter without its search text, so that a
// keystroke searches the rows already named instead of reading them again.
struct MovementsQuery {
  std::optional<DateTime> startDate{};
  std::optional<DateTime> endDate{};
  std::optional<MovementType> movementType{};
  bool operator==(const MovementsQuery&) const = default;
  // Combines the same three fields that the defaulted comparison checks, so equal queries hash
  // alike, as a family key needs. A field added to the struct has to be added here too if it is to
  // help tell keys apart.
  std::size_t hash() const {
    std::size_t seed = valueHash(startDate);
    hashCombine(seed, valueHash(endDate));
    hashCombine(seed, valueHash(movementType));
    return seed;
  }
};

const Family<StreamProvider<std::vector<EnrichedMovement>>, MovementsQuery> enrichedMovementsProvider(
    [](Ref& ref, const MovementsQuery& query) -> Stream<std::vector<EnrichedMovement>> {
      auto movements = ref.watch(stockMovementRepositoryProvider)
                           ->watchAllMovements(StockMovementFilter{.startDate = query.startDate,
                                                                   .endDate = query.endDate,
                                                                   .movementType = query.movementType});
      using Articles = std::pair<std::vector<Ingredient>, std::vector<Product>>;
      // Three sources are joined in two steps: the articles first become one pair, then that pair
      // meets the movements. A renamed product or ingredient therefore passes through both steps
      // and names all the rows again.
      auto articles = combineLatest(ref.watch(ingredientRepositoryProvider)->watchAll(),
                                    ref.watch(productRepositoryProvider)->watchAll(),
                                    [](const std::vector<Ingredient>& ingredients, const std::vector<Product>& products) {
                                      return Articles{ingredients, products};
                                    });
      return combineLatest(std::move(movements), std::move(articles),
                           [](const std::vector<StockMovement>& rows, const Articles& named) {
                             return enrichMovements(rows, named.first, named.second);
                           });
    },
    {.autoDispose = true, .name = "enrichedMovementsProvider"});

}  // namespace

const Provider<AsyncValue<std::vector<EnrichedMovement>>> filteredStockMovementsProvider(
    [](Ref& ref) -> AsyncValue<std::vector<EnrichedMovement>> {
      using Result = AsyncValue<std::vector<EnrichedMovement>>;
      const StockMovementsFilterState filter = ref.watch(stockMovementsFilterProvider);
      const Result rows = ref.watch(enrichedMovementsProvider(MovementsQuery{
          .startDate = filter.startDate, .endDate = filter.endDate, .movementType = filter.movementType}));
      // Without rows there is nothing to search, so a loading or failed state is handed on
      // unchanged and the watcher can still tell it from an empty result.
      if (!rows.hasValue()) return rows;
      return Result::data(searchEnrichedMovements(rows.value(), filter.searchQuery));
    },
    {.autoDispose = false, .name = "filteredStockMovementsProvider"});

bool addsStock(const StockMovement& movement) {
  // The sign of the stored quantity matters for adjustments alone. An entry counts as adding by
  // its type, whatever number it carries.
  return movement.movementType == MovementType::in_ ||
         (movement.movementType == MovementType::adjustment && movement.quantity > 0);
}

std::string movementQuantityText(const EnrichedMovement& row) {
  char amount[64];
  // The absolute value is printed because the sign is put in front separately; an adjustment of -3
  // would otherwise read "--3.00". An exit stored as 2 with the unit kg becomes "-2.00 kg". The
  // buffer's size is passed along, so an extremely large number is cut short instead of written
  // past its end.
  std::snprintf(amount, sizeof amount, "%.2f", std::fabs(row.movement.quantity));
  std::string text = (addsStock(row.movement) ? "+" : "-") + std::string(amount);
  if (row.unit) text += " " + unitSymbol(*row.unit);
  return text;
}

int activeExtraStockMovementFilters(const StockMovementsFilterState& filter) {
  return (filter.movementType ? 1 : 0) + (filter.searchQuery.empty() ? 0 : 1);
}

std::string stockMovementsFilterDescription(const AppLocalizations& l10n, const StockMovementsFilterState& filter) {
  std::optional<std::string> type;
  if (filter.movementType) type = label(*filter.movementType);
  // An empty search is passed on as no value rather than as empty text, so that it counts as not
  // set, like a missing type.
  std::optional<std::string> search;
  if (!filter.searchQuery.empty()) search = filter.searchQuery;
  return buildFilterDescription(l10n, {{std::string(l10n.sFecha()), formatDateRange(l10n, filter.startDate, filter.endDate)},
                                       {std::string(l10n.sTipo()), type},
                                       {std::string(l10n.sBusqueda()), search}});
}

std::vector<SortableColumn<EnrichedMovement>> stockMovementsColumns(const AppLocalizations& l10n) {
  using Row = EnrichedMovement;
  std::vector<SortableColumn<Row>> columns;
  columns.push_back(
      dateColumn<Row>(std::string(l10n.sFecha()), [](const Row& r) { return r.movement.createdAt; }, formatListMoment));
  columns.push_back(idColumn<Row>([](const Row& r) { return r.movement.id; }));
  // Sorts by the type's label, the text a reader sees, and not by the order of the enum's values.
  columns.push_back({.label = std::string(l10n.sTipo()),
                     .sortValue = [](const Row& r) -> TableSortValue { return label(r.movement.movementType); },
                     .minWidth = 120});
  columns.push_back({.label = std::string(l10n.sArticulo()),
                     .sortValue = [](const Row& r) -> TableSortValue { return r.itemName; },
                     .minWidth = 120});
  // Sorts by the number and shows the text. Sorting the text instead would put "+10.00" before
  // "+9.00".
  columns.push_back({.label = std::string(l10n.sCantidad()),
                     .sortValue = [](const Row& r) -> TableSortValue { return r.movement.quantity; },
                     .displayValue = [](const Row& r) { return movementQuantityText(r); },
                     .numeric = true,
                     .minWidth = 120});
  // A missing reason sorts as empty text, which keeps those rows together, while the cell shows
  // "-".
  columns.push_back({.label = std::string(l10n.sMotivo()),
                     .sortValue = [](const Row& r) -> TableSortValue { return r.movement.reason.value_or(""); },
                     .displayValue = [](const Row& r) { return r.movement.reason.value_or("-"); },
                     .minWidth = 120});
  return columns;
}

}  // namespace tarvex
