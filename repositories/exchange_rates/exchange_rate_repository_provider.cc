// SPDX-License-Identifier: MIT
#include "repositories/exchange_rates/exchange_rate_repository_provider.h"

#include "repositories/exchange_rates/local_exchange_rate_repository.h"
#include "repositories/exchange_rates/remote_exchange_rate_repository.h"

namespace tarvex {

// Builds the exchange rate provider with the read-only helper, not the one the writable
// repositories use: the local class takes a DAO and no sync interceptor.
const RepositoryProvider<ExchangeRateRepository> exchangeRateRepositoryProvider =
    readOnlyRepositoryProvider<ExchangeRateRepository, LocalExchangeRateRepository, RemoteExchangeRateRepository>(
        "exchangeRateRepositoryProvider", &AppDatabase::exchangeRatesDao);

}  // namespace tarvex
