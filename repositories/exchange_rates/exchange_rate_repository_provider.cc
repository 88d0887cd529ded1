// SPDX-License-Identifier: MIT
#include "repositories/exchange_rates/exchange_rate_repository_provider.h"

#include "repositories/exchange_rates/local_exchange_rate_repository.h"
#include "repositories/exchange_rates/remote_exchange_rate_repository.h"

namespace tarvex {

const RepositoryProvider<ExchangeRateRepository> exchangeRateRepositoryProvider =
    modeRepositoryProvider<ExchangeRateRepository>(
        "exchangeRateRepositoryProvider",
        [](Ref& ref) -> std::shared_ptr<ExchangeRateRepository> {
          return std::make_shared<LocalExchangeRateRepository>(watchDao(ref, &AppDatabase::exchangeRatesDao));
        },
        [](Ref& ref) -> std::shared_ptr<ExchangeRateRepository> {
          return std::make_shared<RemoteExchangeRateRepository>(watchQueriesAndGateway(ref));
        });

}  // namespace tarvex
