// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/box.h>

#include <memory>
#include <string>
#include <vector>

#include "core/providers/async_value.h"
#include "core/streams/subscription.h"
#include "data/enums/movement_type.h"
#include "features/common/table/table_fwd.h"
#include "presentation/reports/stock_movements_filter.h"
#include "presentation/table/sortable_column.h"

namespace tarvex {

class ProviderContainer;

/// @brief A movement type as a chip: an entry in the tertiary colour with a
/// down-left arrow, an exit in the error colour with an up-right arrow, an
/// adjustment in the warning colour with sliders; over its colour at 15 %.
class MovementTypeBadge : public Gtk::Box {
 public:
  explicit MovementTypeBadge(MovementType type);
};

/// @brief The stock-movements report: the filter bar (date range; search and
/// type behind the toggle) over a sortable table of the filter's movements
/// (date, id, type, article, signed quantity, reason), newest first, that
/// exports as "movimientos_stock" with the filter line as subtitle. Reads only.
///
/// Widget names: "stock-movements", "stock-movements-content" (its faces
/// "-loading", "-error", "-empty"), "stock-movements-table", and the filter
/// bar's ("stock-movements-search", "stock-movements-filter-toggle",
/// "stock-movements-filter-count", "stock-movements-type",
/// "stock-movements-clear-filters", …).
class StockMovementsView : public Gtk::Box {
 public:
  explicit StockMovementsView(ProviderContainer& container);
  ~StockMovementsView() override;

  SortableDataTable<EnrichedMovement>* table() const;

 private:
  void render();
  SortableDataTable<EnrichedMovement>* buildTable(const std::vector<EnrichedMovement>& rows,
                                                  std::vector<SortableColumn<EnrichedMovement>> columns,
                                                  const std::string& description);
  void showFilter(const StockMovementsFilterState& filter);

  ProviderContainer& container_;
  AsyncValue<std::vector<EnrichedMovement>> rows_;
  RecordFilterBar* filters_ = nullptr;
  std::unique_ptr<RecordTableFrame<EnrichedMovement>> frame_;
  SubscriptionBag subscriptions_;
};

}  // namespace tarvex
