// SPDX-License-Identifier: MIT
#include "presentation/currencies/rate_access_settings.h"

#include <stdexcept>

#include "core/l10n/app_localizations.h"
#include "core/preferences/preferences_store.h"
#include "core/providers/provider_container.h"
#include "data/providers/preferences_provider.h"
#include "network/providers/exchange_rate_providers.h"

namespace tarvex {
namespace {

using RateAccessKeys = ExchangeRatePreferenceKeys;

// Reads and writes the access values of the rate services in the preferences store. Reading
// reports only whether each value is present, so the values themselves do not leave through it.
// Saving trims the input, checks the address, and only then opens the store and goes through the
// three preferences in turn. Both directions build the address key with rateFeedAddressKey, so
// they meet at the same entry.
std::string rateFeedAddressKey() {
  return RateAccessKeys::originPrefix + std::string(memberName(ExchangeProvider::rateFeed));
}

std::string trimmedAccess(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  // Once a first character is found a last one exists too, so the length below is valid: " ab "
  // has them at 1 and 2, giving two characters. Text of blanks alone returns empty.
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool rateAccessIsStored(const PreferencesStore& store, const std::string& key) {
  const auto value = store.getString(key);
  // An empty stored text counts as not set, the same as a missing one.
  return value && !value->empty();
}

}  // namespace

Task<RateAccessStored> storedRateAccess(ProviderContainer& container) {
  auto opening = firstResult(container, preferencesStoreProvider);
  std::shared_ptr<PreferencesStore> store = co_await std::move(opening);
  co_return RateAccessStored{.openExchangeRatesKey = rateAccessIsStored(*store, RateAccessKeys::openExchangeRatesKey),
                             .eltoqueToken = rateAccessIsStored(*store, RateAccessKeys::eltoqueToken),
                             .rateFeedAddress = rateAccessIsStored(*store, rateFeedAddressKey())};
}

Task<void> saveRateAccess(ProviderContainer& container, RateAccessChange change) {
  const std::string key = trimmedAccess(change.openExchangeRatesKey);
  const std::string token = trimmedAccess(change.eltoqueToken);
  std::string address = trimmedAccess(change.rateFeedAddress);
  while (!address.empty() && address.back() == '/') address.pop_back();  // an origin, the paths come after it
  if (!address.empty() && address.rfind("https://", 0) != 0)
    throw std::invalid_argument(std::string(currentL10n()->exchangeKeysAddressNotHttps()));
  auto opening = firstResult(container, preferencesStoreProvider);
  std::shared_ptr<PreferencesStore> store = co_await std::move(opening);
  // The pointers refer to locals of this coroutine, which stay alive across the awaits in the
  // loop.
  const std::pair<std::string, const std::string*> typed[] = {{RateAccessKeys::openExchangeRatesKey, &key},
                                                              {RateAccessKeys::eltoqueToken, &token},
                                                              {rateFeedAddressKey(), &address}};
  // Must list the flags in the same order as typed, since both are read with one index.
  const bool removed[] = {change.removeOpenExchangeRatesKey, change.removeEltoqueToken, change.removeRateFeedAddress};
  for (std::size_t i = 0; i < std::size(typed); ++i) {
    const auto& [preference, value] = typed[i];
    // A typed value wins over its removal flag; the flag counts only for an empty field.
    if (!value->empty()) {
      auto writing = store->setString(preference, *value);
      co_await std::move(writing);
    } else if (removed[i]) {
      auto removing = store->remove(preference);
      co_await std::move(removing);
    }
  }
}

}  // namespace tarvex
