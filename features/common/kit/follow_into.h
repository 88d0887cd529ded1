// SPDX-License-Identifier: MIT
#pragma once
// A screen's copy of a provider's value: each new value replaces the copy,
// then the screen is told.
#include <optional>
#include <type_traits>
#include <utility>

#include "core/providers/async_value.h"
#include "core/providers/provider_container.h"
#include "core/streams/subscription.h"

namespace tarvex {

/// Listens to `provider` from its current value on; `into` (the screen's own,
/// outliving the subscription) takes each value before `changed` runs.
template <class P, class V, class Changed>
Subscription followInto(ProviderContainer& container, const P& provider, V& into, Changed changed) {
  return container.listen(
      provider,
      [&into, changed = std::move(changed)](const V& value) {
        into = value;
        changed();
      },
      {}, true);
}

/// For an asynchronous value whose screen shows only values: `into` takes
/// each value, and an empty one (V{}) while it loads or after it failed.
template <class P, class V, class Changed>
Subscription followValueInto(ProviderContainer& container, const P& provider, V& into, Changed changed) {
  return container.listen(
      provider,
      [&into, changed = std::move(changed)](const AsyncValue<V>& value) {
        const V* shown = value.valueOrNull();
        into = shown != nullptr ? *shown : V{};
        changed();
      },
      {}, true);
}

/// For an asynchronous value whose screen keeps what it last showed: `into`
/// takes each value and `changed` runs; loading and failures change nothing.
template <class P, class V, class Changed>
Subscription followLastValue(ProviderContainer& container, const P& provider, std::optional<V>& into,
                             Changed changed) {
  return container.listen(
      provider,
      [&into, changed = std::move(changed)](const AsyncValue<V>& value) {
        if (const V* shown = value.valueOrNull()) {
          into = *shown;
          changed();
        }
      },
      {}, true);
}

/// For an asynchronous value whose screen keeps what it last showed yet
/// redraws on every change: `into` takes each value; loading and failures
/// leave it as it was; `changed` runs each time.
template <class P, class V, class Changed>
Subscription followKeepingValue(ProviderContainer& container, const P& provider, V& into, Changed changed) {
  return container.listen(
      provider,
      [&into, changed = std::move(changed)](const AsyncValue<V>& value) {
        if (const V* shown = value.valueOrNull()) into = *shown;
        changed();
      },
      {}, true);
}

}  // namespace tarvex
