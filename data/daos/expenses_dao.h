// SPDX-License-Identifier: MIT
#pragma once

#include "data/daos/dao.h"

namespace tarvex {

/// @brief The expenses and their reports. Reached as `AppDatabase::expensesDao()`.
class ExpensesDao : public Dao {
 public:
  using Dao::Dao;
};

}  // namespace tarvex
