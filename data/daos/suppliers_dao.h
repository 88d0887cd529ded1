// SPDX-License-Identifier: MIT
#pragma once

#include "data/daos/dao.h"

namespace tarvex {

/// @brief The suppliers. Reached as `AppDatabase::suppliersDao()`.
class SuppliersDao : public Dao {
 public:
  using Dao::Dao;
};

}  // namespace tarvex
