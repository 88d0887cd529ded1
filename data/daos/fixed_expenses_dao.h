// SPDX-License-Identifier: MIT
#pragma once

#include "data/daos/dao.h"

namespace tarvex {

/// @brief The scheduled fixed expenses. Reached as `AppDatabase::fixedExpensesDao()`.
class FixedExpensesDao : public Dao {
 public:
  using Dao::Dao;
};

}  // namespace tarvex
