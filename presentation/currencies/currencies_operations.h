// SPDX-License-Identifier: MIT
#pragma once
// The currencies screen's writes and fetches. Each reads the repository of
// the current mode when it is called; a command the server refused is
// raised like any other failure, so no dialog closes as after a success.
#include <optional>
#include <string>
#include <vector>

#include "core/async/task.h"
#include "core/services/exchange_rates/exchange_provider.h"
#include "data/tables/currencies.h"
#include "presentation/currencies/currency_form_rules.h"
#include "repositories/currencies/currency_view_model.h"

namespace tarvex {

class ProviderContainer;

/// Validates the draft (the dialog shows the refusal before calling), then
/// creates a currency or updates `existing`.
/// @throw std::invalid_argument with the rule's text for an invalid draft.
Task<void> saveCurrency(ProviderContainer& container, std::optional<Currency> existing, CurrencyDraft draft);

Task<void> deleteCurrency(ProviderContainer& container, std::string id);
/// The database's refusal to delete a row others refer to, locally or as a
/// server reports it.
bool isCurrencyInUseError(std::string_view errorText);

/// Makes the currency the base in one transaction (see CurrencyRepository::setBase).
Task<void> setBaseCurrency(ProviderContainer& container, std::string id);

/// The stored provider choice (a device setting): theRatesApi when none.
Task<ExchangeProvider> storedRateProvider(ProviderContainer& container);
/// Stores the choice, then fetches once for `baseCode` as a test; the rates are dropped.
Task<void> chooseRateProvider(ProviderContainer& container, ExchangeProvider provider, std::string baseCode);

struct RatesRefresh {
  ExchangeRates fetched{};
  /// Fetched codes no stored currency has, in the answer's order, that
  /// could be stored (three capitals, a rate whose inverse is finite above 0).
  std::vector<std::string> offered{};
};

/// Fetches the rates for `baseCode` (the screen's base, "USD" while its
/// list is not there) from the stored provider and writes the new rate of every secondary currency
/// the answer quotes usably ("ECU" takes "EUR"'s); the base and currencies
/// without a usable quote keep their rates.
Task<RatesRefresh> refreshRates(ProviderContainer& container, std::string baseCode);

/// Creates, in the given order, one currency per offered code (code and
/// name the code, symbol "$", rate 1 / fetched).
Task<void> addOfferedCurrencies(ProviderContainer& container, std::vector<std::string> codes, ExchangeRates fetched);

}  // namespace tarvex
