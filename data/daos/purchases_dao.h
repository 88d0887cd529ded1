// SPDX-License-Identifier: MIT
#pragma once

#include "data/daos/dao.h"

namespace tarvex {

/// @brief The purchases. Reached as `AppDatabase::purchasesDao()`.
class PurchasesDao : public Dao {
 public:
  using Dao::Dao;
};

}  // namespace tarvex
