// SPDX-License-Identifier: MIT
#pragma once

#include "data/daos/dao.h"

namespace tarvex {

/// @brief The open carts of the sales screen: instances and their lines. Reached as `AppDatabase::cartDao()`.
class CartDao : public Dao {
 public:
  using Dao::Dao;
};

}  // namespace tarvex
