// SPDX-License-Identifier: MIT
#pragma once
// The figures of one shift that its details dialog shows, read straight
// from the local database (a client terminal's replica) with fixed
// statements, the shift id the only value bound. Each family entry is kept
// once made; the watched ones follow the tables they read.

#include <map>
#include <string>
#include <vector>

#include "core/providers/provider.h"
#include "data/enums/movement_type.h"
#include "data/enums/stock_entity_type.h"
#include "data/models/working_turn_with_user.h"
#include "presentation/working_turns_history/turn_inventory_sheet.h"

namespace tarvex {

class DatabaseSession;

/// The shift's two sheets, computed once per shift: the stored snapshots,
/// else an estimate from the stock movements.
extern const Family<FutureProvider<TurnSheets>, std::string> turnInventorySnapshotProvider;
/// Item id → units its sales consumed, net of returns (recipes included).
extern const Family<StreamProvider<TurnQuantities>, std::string> turnSalesConsumptionByEntityProvider;
/// The same, for the sales paid on the house account only.
extern const Family<StreamProvider<TurnQuantities>, std::string> turnCuentaCasaByProductProvider;
/// Item id → units that entered stock: incoming movements and purchases.
extern const Family<StreamProvider<TurnQuantities>, std::string> turnEntriesByEntityProvider;
/// The shift's waste records, newest first.
extern const Family<StreamProvider<std::vector<TurnWasteEntry>>, std::string> turnMermaProvider;
/// Every current product and ingredient by id (the same for every shift).
extern const Family<StreamProvider<std::map<std::string, StockEntityType>>, std::string>
    turnInventoryEntityTypesProvider;

/// One product the shift sold: its lines added up (a deleted product's
/// lines form one row with "-" for name and code and no id).
struct TurnProductSales {
  std::string code = "-";
  std::string id{};
  std::string name = "-";
  std::int64_t qty = 0;
  std::int64_t returned = 0;
  double total = 0;
  bool operator==(const TurnProductSales&) const = default;
};

/// What the shift sold, product by product, in no particular order.
extern const Family<StreamProvider<std::vector<TurnProductSales>>, std::string> turnProductSalesProvider;
/// The rows the sales tab lists: highest total first.
std::vector<TurnProductSales> rankTurnProductSales(std::vector<TurnProductSales> rows);

/// What the sales of one payment method hold: their line units and their count.
struct TurnMethodCounts {
  std::int64_t items = 0;
  std::int64_t tickets = 0;
  bool operator==(const TurnMethodCounts&) const = default;
};
using TurnCountsByMethod = std::map<std::string, TurnMethodCounts>;

/// The shift with the user who opened it; none when either is gone.
extern const Family<StreamProvider<std::optional<WorkingTurnWithUser>>, std::string> turnInfoProvider;
/// Stored payment method → counts of the shift's sales (sales without a method left out).
extern const Family<StreamProvider<TurnCountsByMethod>, std::string> turnSalesByMethodProvider;

/// One stock movement of the shift with the name of what moved.
struct TurnStockMovementEntry {
  DateTime createdAt{};
  std::string entityId{};
  std::string entityName = "-";
  StockEntityType entityType = StockEntityType::product;
  MovementType movementType = MovementType::in_;
  double qty = 0;
  std::optional<std::string> reason{};
  bool operator==(const TurnStockMovementEntry&) const = default;
};

/// One return of a sale of the shift (whenever it was made), with its lines
/// as (product name, empty when the product is gone; returned units).
struct TurnReturnEntry {
  DateTime createdAt{};
  std::vector<std::pair<std::string, std::int64_t>> items{};
  std::optional<std::string> notes{};
  std::string reason{};
  double total = 0;
  bool operator==(const TurnReturnEntry&) const = default;
};

/// The shift's stock movements, newest first.
/// The stream fails on a stored kind or type it does not know.
extern const Family<StreamProvider<std::vector<TurnStockMovementEntry>>, std::string>
    turnStockMovementsWithEntityProvider;
/// The returns of the shift's sales, newest first.
extern const Family<StreamProvider<std::vector<TurnReturnEntry>>, std::string> turnReturnsProvider;

/// Worker side, for the provider and the benchmarks: the sheets of `turnId`.
/// @throw TurnSnapshotError for a malformed item or two snapshots of one type.
TurnSheets readTurnSheetsOn(DatabaseSession& session, const std::string& turnId);
TurnQuantities readTurnSalesConsumptionOn(DatabaseSession& session, const std::string& turnId);
TurnQuantities readTurnHouseAccountConsumptionOn(DatabaseSession& session, const std::string& turnId);
TurnQuantities readTurnEntriesOn(DatabaseSession& session, const std::string& turnId);
std::vector<TurnWasteEntry> readTurnWasteOn(DatabaseSession& session, const std::string& turnId);
std::vector<TurnProductSales> readTurnProductSalesOn(DatabaseSession& session, const std::string& turnId);
std::optional<WorkingTurnWithUser> readTurnInfoOn(DatabaseSession& session, const std::string& turnId);
TurnCountsByMethod readTurnSalesByMethodOn(DatabaseSession& session, const std::string& turnId);
/// @throw std::invalid_argument for a stored kind or type it does not know.
std::vector<TurnStockMovementEntry> readTurnStockMovementsOn(DatabaseSession& session, const std::string& turnId);
std::vector<TurnReturnEntry> readTurnReturnsOn(DatabaseSession& session, const std::string& turnId);

}  // namespace tarvex
