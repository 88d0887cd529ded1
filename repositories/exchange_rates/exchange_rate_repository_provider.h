// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/frame/repository_provider.h"
#include "repositories/exchange_rates/exchange_rate_repository.h"

namespace tarvex {

extern const RepositoryProvider<ExchangeRateRepository> exchangeRateRepositoryProvider;

}  // namespace tarvex
