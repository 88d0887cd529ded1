// SPDX-License-Identifier: MIT
#pragma once

#include "data/daos/dao.h"

namespace tarvex {

/// @brief The preparation areas. Reached as `AppDatabase::areasDao()`.
class AreasDao : public Dao {
 public:
  using Dao::Dao;
};

}  // namespace tarvex
