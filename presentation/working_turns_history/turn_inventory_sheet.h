// SPDX-License-Identifier: MIT
#pragma once
// The inventory sheets of one shift: the stock counted at its opening and,
// on the closing sheet, how it moved during the shift. Pure arithmetic over
// the stored snapshots and the shift's figures; the queries are in
// turn_details_providers.

#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "data/enums/inventory_snapshot_type.h"
#include "data/models/turn_details.h"
#include "data/types/date_time.h"

namespace tarvex {

struct TurnSheetFigures {
  TurnQuantities entries{};
  std::vector<TurnWasteEntry> waste{};
  TurnQuantities houseAccount{};
  TurnQuantities consumption{};
};

struct TurnSheetRow {
  std::string id{};
  std::string name{};
  std::string code{};
  double initial = 0;
  double entries = 0;
  double available = 0;
  double waste = 0;
  double houseAccount = 0;
  double finalStock = 0;
  double sales = 0;
  std::optional<std::string> unitSymbol{};
  /// The distinct reasons of the item's waste, newest first, ", "-joined.
  std::string wasteReasons{};
  bool operator==(const TurnSheetRow&) const = default;
};

struct TurnSheet {
  /// The items matching the search, by name regardless of case.
  std::vector<TurnSheetRow> rows{};
  /// Over every item shown, whatever the search.
  int itemCount = 0;
  double totalUnits = 0;
  /// Closing sheet only: closing stocks at or below 0.
  int outOfStock = 0;
};

/// The opening sheet (`initial`) or the closing sheet (`final_`) of the shift.
TurnSheet buildTurnSheet(const TurnSheets& sheets, InventorySnapshotType type, std::string_view search,
                         const TurnSheetFigures& figures);

/// The total units as the badge shows them: one decimal ("12.3").
std::string turnTotalUnitsText(double totalUnits);

}  // namespace tarvex

#include "presentation/table/sortable_column.h"

namespace tarvex {

/// The sheet's table: product, code and opening stock; the closing sheet
/// adds entries, available, waste, house account, sales and final stock.
std::vector<SortableColumn<TurnSheetRow>> turnSheetColumns(InventorySnapshotType type);

/// The "Merma" cell: the quantity, then " · " and the reasons unless they are "-".
std::string turnSheetWasteText(const TurnSheetRow& row);

}  // namespace tarvex
