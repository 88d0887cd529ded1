// SPDX-License-Identifier: MIT
#pragma once

#include "data/daos/dao.h"

namespace tarvex {

/// @brief The manual stock movements. Reached as `AppDatabase::stockMovementsDao()`.
class StockMovementsDao : public Dao {
 public:
  using Dao::Dao;
};

}  // namespace tarvex
