// SPDX-License-Identifier: MIT
#pragma once

#include "data/daos/dao.h"

namespace tarvex {

/// @brief The pre-sale of each cart. Reached as `AppDatabase::preSalesDao()`.
class PreSalesDao : public Dao {
 public:
  using Dao::Dao;
};

}  // namespace tarvex
