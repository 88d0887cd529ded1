// SPDX-License-Identifier: MIT
#pragma once

#include "data/daos/dao.h"

namespace tarvex {

/// @brief The expense categories. Reached as `AppDatabase::expenseCategoriesDao()`.
class ExpenseCategoriesDao : public Dao {
 public:
  using Dao::Dao;
};

}  // namespace tarvex
