// SPDX-License-Identifier: MIT
#pragma once
// Notifier<S>: the base of every state holder.
//
// A state holder keeps one immutable State, publishes each new one and
// exposes operations (usually returning Task<…>) that compute the next state
// and set it. It knows no widget, so it is tested without a display. Screens
// follow it through its NotifierProvider (ref.watch gives the State) or its
// stream(), which replays the current state to each new listener.
#include <utility>

#include "core/streams/latest_value.h"
#include "core/streams/stream.h"

namespace tarvex {

template <class S>
class Notifier {
 public:
  using State = S;

  explicit Notifier(S initial) : states_(std::move(initial)) {}
  virtual ~Notifier() = default;
  Notifier(const Notifier&) = delete;
  Notifier& operator=(const Notifier&) = delete;

  const S& state() const { return states_.value(); }
  Stream<S> stream() const { return states_.stream(); }

 protected:
  // Publishes `next`. A state equal to the current one is not published
  // again, so dependants are not rebuilt for nothing.
  void setState(S next) {
    if constexpr (requires(const S& a) { a == a; }) {
      if (next == states_.value()) return;
    }
    states_.set(std::move(next));
  }

 private:
  LatestValue<S> states_;
};

}  // namespace tarvex
