// SPDX-License-Identifier: MIT
#pragma once
// Where the rate services are and how they are reached. The origins and the
// two access credentials are this device's own set-up, kept in the per-user
// preferences file (0600), never in the settings table that is synced and
// backed up; none of them is ever written to a log or an error.
#include <memory>

#include "core/async/task.h"
#include "core/providers/provider.h"
#include "core/services/exchange_rates/exchange_provider.h"
#include "network/exchange_rates/exchange_rate_service.h"

namespace tarvex {

class PreferencesStore;
class ProviderContainer;

struct ExchangeRatePreferenceKeys {
  static constexpr const char* openExchangeRatesKey = "exchangeRates.openExchangeRatesKey";
  static constexpr const char* eltoqueToken = "exchangeRates.eltoqueToken";
  /// Followed by a member's name ("exchangeRates.origin.frankfurter").
  static constexpr const char* originPrefix = "exchangeRates.origin.";
};

/// The public origins, with the preferences' own origins and credentials over them.
ExchangeRateAccess exchangeRateAccessFrom(const PreferencesStore& store);

/// The HTTP client of the fetches (10 s for a whole answer).
extern const Provider<std::shared_ptr<RateHttpClient>> rateHttpClientProvider;

/// A new service for one fetch from `provider`, with the access read from
/// the preferences at that moment.
Task<std::shared_ptr<ExchangeRateService>> newExchangeRateService(ProviderContainer& container,
                                                                  ExchangeProvider provider);

}  // namespace tarvex
