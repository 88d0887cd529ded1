// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "data/daos/stock_movements_dao.h"
#include "repositories/stock_movements/stock_movement_repository.h"

namespace tarvex {

/// The stock-movement history of this device's database.
class LocalStockMovementRepository final : public StockMovementRepository {
 public:
  explicit LocalStockMovementRepository(std::shared_ptr<StockMovementsDao> dao) : dao_(std::move(dao)) {}

  Task<std::vector<StockMovement>> getAll() override { return dao_->getAllMovements(); }
  // The filter is handed on whole and nothing is sorted or dropped here, so the newest-first order
  // the interface promises has to come from the data-access object.
  Stream<std::vector<StockMovement>> watchAllMovements(StockMovementFilter filter) override {
    return dao_->watchAllMovements(std::move(filter));
  }

 private:
  std::shared_ptr<StockMovementsDao> dao_;
};

}  // namespace tarvex
