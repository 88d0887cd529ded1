// SPDX-License-Identifier: MIT
#pragma once

#include "data/daos/dao.h"

namespace tarvex {

/// @brief The exchange rates. Reached as `AppDatabase::exchangeRatesDao()`.
class ExchangeRatesDao : public Dao {
 public:
  using Dao::Dao;
};

}  // namespace tarvex
