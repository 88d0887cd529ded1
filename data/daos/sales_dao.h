// SPDX-License-Identifier: MIT
#pragma once

#include "data/daos/dao.h"

namespace tarvex {

/// @brief The sales: creation at checkout, deletion with the stock given back, and the synced sale rows. Reached as `AppDatabase::salesDao()`.
class SalesDao : public Dao {
 public:
  using Dao::Dao;
};

}  // namespace tarvex
