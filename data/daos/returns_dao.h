// SPDX-License-Identifier: MIT
#pragma once

#include "data/daos/dao.h"

namespace tarvex {

/// @brief The sale returns. Reached as `AppDatabase::returnsDao()`.
class ReturnsDao : public Dao {
 public:
  using Dao::Dao;
};

}  // namespace tarvex
