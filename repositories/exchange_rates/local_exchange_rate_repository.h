// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "data/daos/exchange_rates_dao.h"
#include "repositories/exchange_rates/exchange_rate_repository.h"

namespace tarvex {

// Reads the exchange rates of this device's database through a shared DAO; with no write path, it
// has nothing to hand over and needs no interceptor.
class LocalExchangeRateRepository final : public ExchangeRateRepository {
 public:
  explicit LocalExchangeRateRepository(std::shared_ptr<ExchangeRatesDao> dao) : dao_(std::move(dao)) {}

  Task<std::vector<ExchangeRate>> getAll() override { return dao_->getAllExchangeRates(); }

 private:
  std::shared_ptr<ExchangeRatesDao> dao_;
};

}  // namespace tarvex
