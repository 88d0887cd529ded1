// SPDX-License-Identifier: MIT
#include "repositories/currencies/currency_providers.h"

#include <algorithm>
#include <exception>
#include <string>

#include "core/async/cancellation.h"
#include "core/async/spawn.h"
#include "core/l10n/best_effort.h"
#include "core/streams/combinators.h"
#include "core/utils/app_logger.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "repositories/currencies/currency_repository_provider.h"

namespace tarvex {
namespace {

// Publishes the currency table to listeners as view models and, while the seed switch is on,
// starts a background task that makes sure a base currency exists. Building the list provider
// spawns seedLogged, which awaits ensureBaseCurrencyExists and either passes a cancellation on or
// logs the failure. A row the seed creates reaches listeners through the repository's watch
// stream, since the task itself returns nothing.
Task<void> seedLogged(std::shared_ptr<CurrencyRepository> repository, RowStamps stamps) {
  try {
    auto seed = ensureBaseCurrencyExists(std::move(repository), std::move(stamps));
    co_await std::move(seed);
  } catch (const OperationCancelled&) {
    // A cancellation is not a failed seed; without this branch the catch-all below would swallow
    // it and log it as one.
    throw;
  } catch (...) {
    logBestEffortFailure("Error ensuring base currency exists", LogLevel::info);
  }
}

std::vector<CurrencyViewModel> viewModels(const std::vector<Currency>& currencies) {
  std::vector<CurrencyViewModel> models;
  models.reserve(currencies.size());
  for (const Currency& currency : currencies) models.push_back(CurrencyViewModel::fromCurrency(currency));
  return models;
}

std::optional<CurrencyViewModel> firstBase(const std::vector<Currency>& currencies) {
  // With several rows marked as base the first in list order wins; an empty list gives nullopt.
  auto base = std::find_if(currencies.begin(), currencies.end(), [](const Currency& c) { return c.isBase; });
  if (base == currencies.end()) return std::nullopt;
  return CurrencyViewModel::fromCurrency(*base);
}

}  // namespace

Task<void> ensureBaseCurrencyExists(std::shared_ptr<CurrencyRepository> repository, RowStamps stamps) {
  auto read = repository->getAll();
  const std::vector<Currency> currencies = co_await std::move(read);
  // One base anywhere in the list ends the seed, so running it again after a success writes
  // nothing.
  if (std::any_of(currencies.begin(), currencies.end(), [](const Currency& c) { return c.isBase; })) co_return;
  auto write = repository->create(Currency{
      .id = stamps.newId(), .code = "USD", .name = "US Dollar", .exchangeRate = 1.0, .symbol = "US$", .isBase = true});
  co_await std::move(write);
}

const NotifierProvider<AutoSeedEnabled> autoSeedEnabledProvider(
    [](Ref&) { return std::make_shared<AutoSeedEnabled>(); }, {.name = "autoSeedEnabledProvider"});

const StreamProvider<std::vector<CurrencyViewModel>> currenciesStreamProvider(
    [](Ref& ref) {
      std::shared_ptr<CurrencyRepository> repository = ref.watch(currencyRepositoryProvider);
      // The task owns its own shared_ptr to the repository, so the repository stays alive for a
      // running seed even after this provider is disposed.
      if (ref.watch(autoSeedEnabledProvider)) spawn(seedLogged(repository, ref.read(databaseProvider)->stamps()));
      return map(repository->watchAll(), viewModels);
    },
    {.autoDispose = true, .name = "currenciesStreamProvider"});

const StreamProvider<std::optional<CurrencyViewModel>> baseCurrencyProvider(
    [](Ref& ref) { return map(ref.watch(currencyRepositoryProvider)->watchAll(), firstBase); },
    {.autoDispose = true, .name = "baseCurrencyProvider"});

}  // namespace tarvex
