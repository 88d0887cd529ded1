// SPDX-License-Identifier: MIT
#pragma once

#include "data/daos/dao.h"

namespace tarvex {

/// @brief The product categories. Reached as `AppDatabase::productCategoriesDao()`.
class ProductCategoriesDao : public Dao {
 public:
  using Dao::Dao;
};

}  // namespace tarvex
