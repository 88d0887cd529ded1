// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "core/async/task.h"
#include "core/streams/stream.h"
#include "data/daos/stock_movements_dao.h"
#include "data/tables/stock_movements.h"

namespace tarvex {

/// The stock-movement history, read only.
class StockMovementRepository {
 public:
  virtual ~StockMovementRepository() = default;

  /// Every movement.
  virtual Task<std::vector<StockMovement>> getAll() = 0;
  /// The movements that pass the filter, newest first.
  virtual Stream<std::vector<StockMovement>> watchAllMovements(StockMovementFilter filter) = 0;
};

}  // namespace tarvex
