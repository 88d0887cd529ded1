// SPDX-License-Identifier: MIT
#include "repositories/currencies/currency_repository_provider.h"

#include "repositories/currencies/local_currency_repository.h"
#include "repositories/currencies/remote_currency_repository.h"

namespace tarvex {

const RepositoryProvider<CurrencyRepository> currencyRepositoryProvider = modeRepositoryProvider<CurrencyRepository>(
    "currencyRepositoryProvider",
    [](Ref& ref) -> std::shared_ptr<CurrencyRepository> {
      return std::make_shared<LocalCurrencyRepository>(watchDao(ref, &AppDatabase::currenciesDao),
                                                       watchSyncInterceptor(ref));
    },
    [](Ref& ref) -> std::shared_ptr<CurrencyRepository> {
      return std::make_shared<RemoteCurrencyRepository>(watchRemoteParts(ref));
    });

}  // namespace tarvex
