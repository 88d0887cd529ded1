// SPDX-License-Identifier: MIT
#include "repositories/stock_movements/stock_movement_repository_provider.h"

#include "repositories/stock_movements/local_stock_movement_repository.h"
#include "repositories/stock_movements/remote_stock_movement_repository.h"

namespace tarvex {

const RepositoryProvider<StockMovementRepository> stockMovementRepositoryProvider =
    modeRepositoryProvider<StockMovementRepository>(
        "stockMovementRepositoryProvider",
        [](Ref& ref) -> std::shared_ptr<StockMovementRepository> {
          return std::make_shared<LocalStockMovementRepository>(watchDao(ref, &AppDatabase::stockMovementsDao));
        },
        [](Ref& ref) -> std::shared_ptr<StockMovementRepository> {
          return std::make_shared<RemoteStockMovementRepository>(watchQueriesAndGateway(ref));
        });

}  // namespace tarvex
