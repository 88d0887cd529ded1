// SPDX-License-Identifier: MIT
#pragma once
// The waste list without its widgets: the filter that outlives the tab, the
// records it lets through, the rows named after their items, the search over
// those rows, the table's columns and the exports' filter line.

#include <optional>
#include <string>
#include <vector>

#include "core/providers/provider.h"
#include "data/enums/merma_reason.h"
#include "data/enums/stock_entity_type.h"
#include "data/tables/ingredients.h"
#include "data/tables/mermas.h"
#include "data/tables/products.h"
#include "data/types/date_time.h"
#include "presentation/filters/list_filter.h"
#include "presentation/table/sortable_column.h"

namespace tarvex {

class AppLocalizations;

struct MermasFilterState {
  std::optional<DateTime> startDate{};
  std::optional<DateTime> endDate{};
  std::optional<StockEntityType> entityType{};
  std::optional<MermaReason> reason{};
  std::string searchQuery{};  ///< as typed, matched lower-cased over the named rows
  bool operator==(const MermasFilterState&) const = default;
};

/// @brief The waste list's filter; kept for the life of the application.
class MermasFilter : public ListFilter<MermasFilterState> {
 public:
  void setRange(std::optional<DateTime> start, std::optional<DateTime> end) { setDates(start, end); }
  void setEntityType(std::optional<StockEntityType> type) { setField(&MermasFilterState::entityType, type); }
  void setReason(std::optional<MermaReason> reason) { setField(&MermasFilterState::reason, reason); }
};

extern const NotifierProvider<MermasFilter> mermasFilterProvider;

/// The records of the filter's dates, kind and reason, newest first.
extern const StreamProvider<std::vector<Merma>> filteredMermasProvider;

/// A record with the name and unit symbol of its item.
struct NamedMerma {
  std::string entityName;  ///< sDesconocido when the item is gone
  std::string entityUnit;  ///< "u" for a product, the ingredient's symbol, "" for a gone ingredient
  Merma merma;
  bool operator==(const NamedMerma&) const = default;
};

/// Names the records from the items as they are now, in the records' order.
std::vector<NamedMerma> nameMermas(const AppLocalizations& l10n, const std::vector<Merma>& records,
                                   const std::vector<Product>& products, const std::vector<Ingredient>& ingredients);

/// The rows whose description, reason label, reason name, kind label, item
/// name, id or item id contains the query, all lower-cased (the query is not
/// trimmed); every row for an empty query.
std::vector<NamedMerma> searchNamedMermas(const AppLocalizations& l10n, const std::vector<NamedMerma>& rows,
                                          const std::string& query);

/// The filter's named rows: the items are read anew for every new list of
/// records; a new search text only searches the rows already named.
extern const Provider<AsyncValue<std::vector<NamedMerma>>> filteredMermasWithNamesProvider;

/// A kind, a search text and a reason count one each (the dates do not).
int activeMermaFilters(const MermasFilterState& filter);

std::string mermasFilterDescription(const AppLocalizations& l10n, const MermasFilterState& filter);

/// Date, id, reason, type, item, quantity and description.
std::vector<SortableColumn<NamedMerma>> mermasColumns(const AppLocalizations& l10n);

/// "2.50 kg", or "2.50" without a unit.
std::string mermaQuantityText(double quantity, const std::string& unit);

/// The item kind's label: sProducto or sIngrediente.
std::string stockEntityTypeLabel(const AppLocalizations& l10n, StockEntityType type);

}  // namespace tarvex
