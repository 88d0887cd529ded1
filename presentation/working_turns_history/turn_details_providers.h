// SPDX-License-Identifier: MIT
#pragma once
// The figures of one shift that its details dialog shows, read from the
// local database (a client terminal's replica) by TurnDetailsDao. Each family
// entry is kept once made; the watched ones follow the tables they read.

#include <map>
#include <string>
#include <vector>

#include "core/providers/provider.h"
#include "data/daos/turn_details_dao.h"
#include "data/enums/stock_entity_type.h"
#include "data/models/working_turn_with_user.h"
#include "presentation/working_turns_history/turn_inventory_sheet.h"

namespace tarvex {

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

/// What the shift sold, product by product, in no particular order.
extern const Family<StreamProvider<std::vector<TurnProductSales>>, std::string> turnProductSalesProvider;
/// The rows the sales tab lists: highest total first.
std::vector<TurnProductSales> rankTurnProductSales(std::vector<TurnProductSales> rows);

/// The shift with the user who opened it; none when either is gone.
extern const Family<StreamProvider<std::optional<WorkingTurnWithUser>>, std::string> turnInfoProvider;
/// Stored payment method → counts of the shift's sales (sales without a method left out).
extern const Family<StreamProvider<TurnCountsByMethod>, std::string> turnSalesByMethodProvider;

/// The shift's stock movements, newest first.
/// The stream fails on a stored kind or type it does not know.
extern const Family<StreamProvider<std::vector<TurnStockMovementEntry>>, std::string>
    turnStockMovementsWithEntityProvider;
/// The returns of the shift's sales, newest first.
extern const Family<StreamProvider<std::vector<TurnReturnEntry>>, std::string> turnReturnsProvider;

}  // namespace tarvex
