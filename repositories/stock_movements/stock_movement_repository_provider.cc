// SPDX-License-Identifier: MIT
#include "repositories/stock_movements/stock_movement_repository_provider.h"

#include "repositories/stock_movements/local_stock_movement_repository.h"
#include "repositories/stock_movements/remote_stock_movement_repository.h"

namespace tarvex {

// Ties the stock-movement interface to its local and remote classes, and names the AppDatabase
// accessor for the data-access object that the local class is built on.
const RepositoryProvider<StockMovementRepository> stockMovementRepositoryProvider =
    readOnlyRepositoryProvider<StockMovementRepository, LocalStockMovementRepository, RemoteStockMovementRepository>(
        "stockMovementRepositoryProvider", &AppDatabase::stockMovementsDao);

}  // namespace tarvex
