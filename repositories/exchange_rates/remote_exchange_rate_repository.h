// SPDX-License-Identifier: MIT
#pragma once

#include <memory>

#include "network/client/remote_query_manager.h"
#include "repositories/exchange_rates/exchange_rate_repository.h"
#include "repositories/frame/remote_query_rows.h"

namespace tarvex {

/// The server's stored exchange rates, in the server's order.
class RemoteExchangeRateRepository final : public ExchangeRateRepository {
 public:
  explicit RemoteExchangeRateRepository(std::shared_ptr<RemoteQueryManager> queries) : queries_(std::move(queries)) {}

  Task<std::vector<ExchangeRate>> getAll() override {
    return queryRemoteRows<ExchangeRate>(queries_, "watchAll:exchangeRate");
  }

 private:
  std::shared_ptr<RemoteQueryManager> queries_;
};

}  // namespace tarvex
