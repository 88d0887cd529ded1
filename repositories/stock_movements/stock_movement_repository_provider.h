// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/frame/repository_provider.h"
#include "repositories/stock_movements/stock_movement_repository.h"

namespace tarvex {

/// The stock-movement history of the current operation mode.
extern const RepositoryProvider<StockMovementRepository> stockMovementRepositoryProvider;

}  // namespace tarvex
