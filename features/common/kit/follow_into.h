// SPDX-License-Identifier: MIT
#pragma once
// A screen's copy of a provider's value: each new value replaces the copy,
// then the screen is told.
#include <type_traits>
#include <utility>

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

}  // namespace tarvex
