// SPDX-License-Identifier: MIT
#include "presentation/currencies/currencies_operations.h"

#include <algorithm>
#include <stdexcept>

#include "core/l10n/app_localizations.h"
#include "core/providers/provider_container.h"
#include "core/settings/setting_keys.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "network/providers/exchange_rate_providers.h"
#include "network/sync/command_result.h"
#include "repositories/currencies/currency_repository_provider.h"
#include "repositories/settings/app_setting_repository_provider.h"

namespace tarvex {
namespace {

// Carries out the currency screen's writes and its exchange rate fetches. Writes to the currency
// repository pass through awaitAccepted, which turns a failed command result into an exception, so
// code after the await runs only on success. A refresh goes from the stored provider choice to a
// rate service, writes the usable rates to the stored currencies, and offers the unknown codes;
// addOfferedCurrencies can then create those from the same fetched rates. Fetched rates count
// currency units per base unit, while stored ones hold the inverse.
Task<void> awaitAccepted(Task<CommandResult> write) {
  CommandResult result = co_await std::move(write);
  throwIfFailed(result);
}

// Turns a quote into the stored form: 400 units per base unit become 0.0025. Both directions must
// be finite and above 0, since a quote such as 1e-310 is itself valid but its inverse overflows to
// infinity. A quote of 0 is refused before the division.
std::optional<double> usableInverse(const ExchangeRates& rates, std::string_view code) {
  const std::optional<double> rate = rates.find(code);
  if (!rate || !isStorableRate(*rate) || !isStorableRate(1 / *rate)) return std::nullopt;
  return 1 / *rate;
}

}  // namespace

Task<void> saveCurrency(ProviderContainer& container, std::optional<Currency> existing, CurrencyDraft draft) {
  const bool isBase = existing && existing->isBase;
  // Validation comes before the id and the write, so a refused draft leaves nothing behind. The
  // base flag comes from the stored row, as the draft has none.
  if (auto error = currencyFormError(draft, isBase))
    throw std::invalid_argument(currencyFormErrorText(*currentL10n(), *error));
  // A new id is drawn only for a new currency; an edit passes an empty text, which
  // currencyFromDraft ignores in favour of the existing id.
  Currency currency =
      currencyFromDraft(draft, existing, existing ? std::string() : container.read(databaseProvider)->stamps().newId());
  std::shared_ptr<CurrencyRepository> repository = container.read(currencyRepositoryProvider);
  auto write = awaitAccepted(existing ? repository->update(std::move(currency)) : repository->create(std::move(currency)));
  co_await std::move(write);
}

Task<void> deleteCurrency(ProviderContainer& container, std::string id) {
  std::shared_ptr<CurrencyRepository> repository = container.read(currencyRepositoryProvider);
  auto write = awaitAccepted(repository->deleteById(std::move(id)));
  co_await std::move(write);
}

bool isCurrencyInUseError(std::string_view errorText) {
  // One mark found anywhere in the text is enough, and case counts: "FOREIGN KEY constraint
  // failed" matches, "Foreign key" alone does not.
  for (std::string_view mark : {"787", "FOREIGN", "constraint"})
    if (errorText.find(mark) != std::string_view::npos) return true;
  return false;
}

Task<void> setBaseCurrency(ProviderContainer& container, std::string id) {
  std::shared_ptr<CurrencyRepository> repository = container.read(currencyRepositoryProvider);
  auto write = awaitAccepted(repository->setBase(std::move(id)));
  co_await std::move(write);
}

Task<ExchangeProvider> storedRateProvider(ProviderContainer& container) {
  std::shared_ptr<AppSettingRepository> settings = container.read(appSettingRepositoryProvider);
  auto reading = settings->get(std::string(SettingKeys::exchangeRateProvider));
  std::optional<std::string> stored = co_await std::move(reading);
  // The setting holds the text that displayName gives in chooseRateProvider, so providerFromName
  // must keep understanding that form if the display texts change.
  co_return providerFromName(stored);
}

// The choice is stored before the trial fetch. When the fetch fails the caller gets the exception,
// but the new provider stays chosen.
Task<void> chooseRateProvider(ProviderContainer& container, ExchangeProvider provider, std::string baseCode) {
  std::shared_ptr<AppSettingRepository> settings = container.read(appSettingRepositoryProvider);
  auto storing = settings->set(std::string(SettingKeys::exchangeRateProvider), std::string(displayName(provider)));
  co_await std::move(storing);
  auto making = newExchangeRateService(container, provider);
  std::shared_ptr<ExchangeRateService> service = co_await std::move(making);
  auto fetching = service->fetchRates(std::move(baseCode));
  co_await std::move(fetching);
}

// Nothing is written until the rates have arrived, so a failed fetch leaves all stored rates as
// they were. After that each currency is written on its own: a refused update ends the refresh,
// and the rates written before it stay.
Task<RatesRefresh> refreshRates(ProviderContainer& container, std::string baseCode) {
  std::shared_ptr<CurrencyRepository> repository = container.read(currencyRepositoryProvider);
  auto choosing = storedRateProvider(container);
  const ExchangeProvider provider = co_await std::move(choosing);
  auto making = newExchangeRateService(container, provider);
  std::shared_ptr<ExchangeRateService> service = co_await std::move(making);
  auto fetching = service->fetchRates(baseCode);
  ExchangeRates fetched = co_await std::move(fetching);
  RatesRefresh refresh;
  // From here on the rates are read from refresh.fetched, because the local has been moved from.
  refresh.fetched = std::move(fetched);

  auto reading = repository->getAll();
  const std::vector<Currency> stored = co_await std::move(reading);
  for (const Currency& currency : stored) {
    if (currency.isBase) continue;
    // A currency stored as "ECU" is looked up under "EUR". The conditional yields a temporary
    // string, which lives until the call returns and so covers the view passed to it.
    const std::optional<double> rate = usableInverse(refresh.fetched, currency.code == "ECU" ? "EUR" : currency.code);
    if (!rate) continue;
    // The update works on a copy because the stored list is const and is searched again below for
    // codes already in use.
    Currency updated = currency;
    updated.exchangeRate = *rate;
    auto write = awaitAccepted(repository->update(std::move(updated)));
    co_await std::move(write);
  }
  for (const auto& [code, rate] : refresh.fetched.entries()) {
    const bool inUse = std::any_of(stored.begin(), stored.end(), [&](const Currency& c) { return c.code == code; });
    // These are the same two conditions addOfferedCurrencies applies, so an offered code is not
    // skipped there when it comes with the same rates.
    if (!inUse && isStorableCurrencyCode(code) && usableInverse(refresh.fetched, code)) refresh.offered.push_back(code);
  }
  co_return refresh;
}

Task<void> addOfferedCurrencies(ProviderContainer& container, std::vector<std::string> codes, ExchangeRates fetched) {
  std::shared_ptr<CurrencyRepository> repository = container.read(currencyRepositoryProvider);
  const RowStamps& stamps = container.read(databaseProvider)->stamps();
  for (const std::string& code : codes) {
    const std::optional<double> rate = usableInverse(fetched, code);
    // Codes without a usable quote or not made of three capitals are passed over without an error,
    // and the rest are still created.
    if (!rate || !isStorableCurrencyCode(code)) continue;
    // The code also serves as the name, and the symbol is fixed. With a quote of 0.8 for GBP the
    // stored rate is 1.25.
    Currency currency{.id = stamps.newId(), .code = code, .name = code, .exchangeRate = *rate, .symbol = "$", .isBase = false};
    auto write = awaitAccepted(repository->create(std::move(currency)));
    co_await std::move(write);
  }
}

}  // namespace tarvex
