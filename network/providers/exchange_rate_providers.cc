// SPDX-License-Identifier: MIT
#include "network/providers/exchange_rate_providers.h"

#include <chrono>

#include "core/preferences/preferences_store.h"
#include "core/providers/provider_container.h"
#include "data/providers/preferences_provider.h"

namespace tarvex {

// Gathers what a rate fetch needs: the access settings from the preferences and an HTTP client.
// newExchangeRateService waits for the preferences store, turns it into an ExchangeRateAccess and
// hands that to a new service together with the client.
ExchangeRateAccess exchangeRateAccessFrom(const PreferencesStore& store) {
  ExchangeRateAccess access = ExchangeRateAccess::defaults();
  // An origin with no stored value keeps its default, while a stored empty string still replaces
  // it. The enum value is the index, so `origins` needs a slot for each provider in the list.
  for (ExchangeProvider provider : kExchangeProviders)
    if (auto origin = store.getString(ExchangeRatePreferenceKeys::originPrefix + std::string(memberName(provider))))
      access.origins[static_cast<std::size_t>(provider)] = *origin;
  access.openExchangeRatesKey = store.getString(ExchangeRatePreferenceKeys::openExchangeRatesKey).value_or("");
  access.eltoqueToken = store.getString(ExchangeRatePreferenceKeys::eltoqueToken).value_or("");
  return access;
}

const Provider<std::shared_ptr<RateHttpClient>> rateHttpClientProvider(
    [](Ref&) -> std::shared_ptr<RateHttpClient> {
      return std::make_shared<SoupRateHttpClient>(systemClock(), std::chrono::seconds(10));
    },
    {.name = "rateHttpClientProvider"});

Task<std::shared_ptr<ExchangeRateService>> newExchangeRateService(ProviderContainer& container,
                                                                  ExchangeProvider provider) {
  // Taken before the wait: `container` is only a reference, and this body does not use it after
  // the coroutine resumes.
  std::shared_ptr<RateHttpClient> http = container.read(rateHttpClientProvider);
  auto opening = firstResult(container, preferencesStoreProvider);
  std::shared_ptr<PreferencesStore> store = co_await std::move(opening);
  ExchangeRateAccess access = exchangeRateAccessFrom(*store);
  co_return std::make_shared<ExchangeRateService>(provider, std::move(access), std::move(http));
}

}  // namespace tarvex
