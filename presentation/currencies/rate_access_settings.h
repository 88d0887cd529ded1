// SPDX-License-Identifier: MIT
#pragma once
// The access keys and the address that some rate services need, as an
// administrator enters them: kept in this device's preferences file where the
// fetches read them, and told back only as "stored" or "not set", never in
// clear.
#include <string>

#include "core/async/task.h"

namespace tarvex {

class ProviderContainer;

struct RateAccessStored {
  bool openExchangeRatesKey = false;
  bool eltoqueToken = false;
  bool rateFeedAddress = false;
  bool operator==(const RateAccessStored&) const = default;
};

Task<RateAccessStored> storedRateAccess(ProviderContainer& container);

/// What was typed; an empty field keeps what is stored unless it was
/// cleared on purpose, which removes it.
struct RateAccessChange {
  std::string openExchangeRatesKey;
  std::string eltoqueToken;
  std::string rateFeedAddress;
  bool removeOpenExchangeRatesKey = false;
  bool removeEltoqueToken = false;
  bool removeRateFeedAddress = false;
};

/// Stores each value given (trimmed) and removes each value cleared whose
/// field stayed empty; nothing when the address is refused.
/// @throw std::invalid_argument with the catalogue's text for an address
/// that is not https.
Task<void> saveRateAccess(ProviderContainer& container, RateAccessChange change);

}  // namespace tarvex
