// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/exchange_rates/exchange_rate_repository.h"
#include "repositories/frame/repository_provider.h"

namespace tarvex {

// Gives callers the exchange rate history without naming the local or remote class.
extern const RepositoryProvider<ExchangeRateRepository> exchangeRateRepositoryProvider;

}  // namespace tarvex
