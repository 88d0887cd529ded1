// SPDX-License-Identifier: MIT
#pragma once
// The stock-movements report without its widgets: the filter that outlives
// the tab, the movements it selects named after their articles, the search
// over them, the signed quantity text, the table's columns and the exports'
// filter line.

#include <optional>
#include <string>
#include <vector>

#include "core/providers/provider.h"
#include "data/enums/movement_type.h"
#include "data/enums/unit_type.h"
#include "data/tables/ingredients.h"
#include "data/tables/products.h"
#include "data/tables/stock_movements.h"
#include "data/types/date_time.h"
#include "presentation/filters/list_filter.h"
#include "presentation/table/sortable_column.h"

namespace tarvex {

class AppLocalizations;

struct StockMovementsFilterState {
  std::optional<DateTime> startDate{};  ///< inclusive
  std::optional<DateTime> endDate{};    ///< inclusive
  std::optional<MovementType> movementType{};
  std::string searchQuery{};  ///< as typed
  bool operator==(const StockMovementsFilterState&) const = default;
};

/// @brief The report's filter; kept for the life of the application.
class StockMovementsFilter : public ListFilter<StockMovementsFilterState> {
 public:
  void setRange(std::optional<DateTime> start, std::optional<DateTime> end) { setDates(start, end); }
  /// None: every type.
  void setMovementType(std::optional<MovementType> type) { setField(&StockMovementsFilterState::movementType, type); }
};

extern const NotifierProvider<StockMovementsFilter> stockMovementsFilterProvider;

/// A movement with the name of its article as it is now.
struct EnrichedMovement {
  std::string itemName;  ///< "Producto #<id>" / "Ingrediente #<id>" when the article is gone
  StockMovement movement;
  std::optional<UnitType> unit{};  ///< an existing ingredient's unit
  bool operator==(const EnrichedMovement&) const = default;
};

/// One row per movement, in the movements' order; a gone article never drops
/// its movements.
std::vector<EnrichedMovement> enrichMovements(const std::vector<StockMovement>& movements,
                                              const std::vector<Ingredient>& ingredients,
                                              const std::vector<Product>& products);

/// The rows whose name, reason, id or article id contains the query, both
/// lower-cased (accents kept, the query not trimmed); every row for "".
std::vector<EnrichedMovement> searchEnrichedMovements(const std::vector<EnrichedMovement>& rows,
                                                      const std::string& query);

/// The filter's movements (range and type asked of the repository), named
/// and searched, newest first; again on every change of the movements, the
/// products or the ingredients. A new search text only searches the rows
/// already named.
extern const Provider<AsyncValue<std::vector<EnrichedMovement>>> filteredStockMovementsProvider;

/// An entry, or an adjustment above 0, adds stock; exits and the other
/// adjustments (0 included) take it.
bool addsStock(const StockMovement& movement);
/// "+5.00 kg", "-3.00", "-0.00".
std::string movementQuantityText(const EnrichedMovement& row);

/// A chosen type and a search text (blanks count) count one each; the range
/// does not.
int activeExtraStockMovementFilters(const StockMovementsFilterState& filter);

/// "Fecha: … | Tipo: … | Búsqueda: …" of what is set.
std::string stockMovementsFilterDescription(const AppLocalizations& l10n, const StockMovementsFilterState& filter);

/// Date, id, type, article, quantity (signed as stored) and reason.
std::vector<SortableColumn<EnrichedMovement>> stockMovementsColumns(const AppLocalizations& l10n);

}  // namespace tarvex
