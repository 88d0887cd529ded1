// SPDX-License-Identifier: MIT
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "core/async/task.h"
#include "core/providers/notifier.h"
#include "core/providers/provider.h"
#include "data/session/row_stamps.h"
#include "repositories/currencies/currency_repository.h"
#include "repositories/currencies/currency_view_model.h"

namespace tarvex {

/// The switch that allows the base-currency seed. It starts on and nothing
/// turns it off; the demo data turns it on explicitly.
class AutoSeedEnabled : public Notifier<bool> {
 public:
  AutoSeedEnabled() : Notifier(true) {}
  bool enable() {
    setState(true);
    return true;
  }
};

/// Kept for the life of the process.
extern const NotifierProvider<AutoSeedEnabled> autoSeedEnabledProvider;

/// All currencies as view models, in table order, again after each change.
/// Each time it is built (first watch, re-creation of the repository, an
/// invalidation) and the switch is on, it starts the base-currency seed
/// without waiting for it; a failed seed is only logged.
extern const StreamProvider<std::vector<CurrencyViewModel>> currenciesStreamProvider;

/// The first currency marked as base, or none. Never seeds.
extern const StreamProvider<std::optional<CurrencyViewModel>> baseCurrencyProvider;

/// The seed: when no currency is marked as base, creates the base "USD"
/// ("US Dollar", rate 1.0, "US$") under a new id of `stamps` through the repository. The
/// command result is not looked at. A non-base "USD" already there makes the
/// create fail (the code is unique): the error reaches the caller.
Task<void> ensureBaseCurrencyExists(std::shared_ptr<CurrencyRepository> repository, RowStamps stamps);

}  // namespace tarvex
