// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "core/async/task.h"
#include "data/tables/exchange_rates.h"

namespace tarvex {

/// The stored history of exchange rates, read only (the data export reads it).
class ExchangeRateRepository {
 public:
  virtual ~ExchangeRateRepository() = default;

  /// Every rate, newest first.
  virtual Task<std::vector<ExchangeRate>> getAll() = 0;
};

}  // namespace tarvex
