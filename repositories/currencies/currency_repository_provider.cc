// SPDX-License-Identifier: MIT
#include "repositories/currencies/currency_repository_provider.h"

#include "repositories/currencies/local_currency_repository.h"
#include "repositories/currencies/remote_currency_repository.h"

namespace tarvex {

// Builds the currency provider from a local implementation, which works on the currencies DAO, and
// a remote one, both behind the CurrencyRepository interface.
const RepositoryProvider<CurrencyRepository> currencyRepositoryProvider =
    daoRepositoryProvider<CurrencyRepository, LocalCurrencyRepository, RemoteCurrencyRepository>(
        "currencyRepositoryProvider", &AppDatabase::currenciesDao);

}  // namespace tarvex
