// SPDX-License-Identifier: MIT
#pragma once

#include "data/daos/dao.h"

namespace tarvex {

/// @brief The currencies. Reached as `AppDatabase::currenciesDao()`.
class CurrenciesDao : public Dao {
 public:
  using Dao::Dao;
};

}  // namespace tarvex
