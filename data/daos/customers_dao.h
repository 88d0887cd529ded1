// SPDX-License-Identifier: MIT
#pragma once

#include "data/daos/dao.h"

namespace tarvex {

/// @brief The customers. Reached as `AppDatabase::customersDao()`.
class CustomersDao : public Dao {
 public:
  using Dao::Dao;
};

}  // namespace tarvex
