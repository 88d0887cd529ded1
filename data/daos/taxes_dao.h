// SPDX-License-Identifier: MIT
#pragma once

#include "data/daos/dao.h"

namespace tarvex {

/// @brief The taxes. Reached as `AppDatabase::taxesDao()`.
class TaxesDao : public Dao {
 public:
  using Dao::Dao;
};

}  // namespace tarvex
