// SPDX-License-Identifier: MIT
#pragma once

#include "data/daos/dao.h"

namespace tarvex {

/// @brief The ingredients and their stock. Reached as `AppDatabase::ingredientsDao()`.
class IngredientsDao : public Dao {
 public:
  using Dao::Dao;
};

}  // namespace tarvex
