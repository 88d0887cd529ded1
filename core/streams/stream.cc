// SPDX-License-Identifier: MIT
#include "core/streams/stream.h"

#include "core/streams/latest_value.h"

namespace tarvex::detail {

// Implements the type-independent part of the guard that Stream::listen puts between producer and
// listener. The callbacks hold the guard weakly and check it for each event, so they do not keep
// an abandoned subscription alive and late events are dropped.
bool guardIsActive(const std::weak_ptr<SubscriptionState>& guard) noexcept {
  auto state = guard.lock();
  return state && state->isActive();
}

std::function<void(std::exception_ptr)> guardedOnError(std::weak_ptr<SubscriptionState> guard,
                                                       std::function<void(std::exception_ptr)> onError) {
  return [guard = std::move(guard), f = std::move(onError)](std::exception_ptr error) noexcept {
    auto state = guard.lock();
    if (!state || !state->isActive()) return;
    if (!f) {
      reportUncaughtError(error);
      return;
    }
    try {
      f(error);
    } catch (...) {
      reportUncaughtError(std::current_exception());
    }
  };
}

std::function<void()> guardedOnDone(std::weak_ptr<SubscriptionState> guard, std::function<void()> onDone) {
  return [guard = std::move(guard), f = std::move(onDone)]() noexcept {
    auto state = guard.lock();
    if (!state || !state->isActive()) return;
    if (f) {
      try {
        f();
      } catch (...) {
        reportUncaughtError(std::current_exception());
      }
    }
    // Runs after the callback, even one that threw or is absent, so done ends the subscription in
    // each case.
    state->end();
  };
}

Subscription guardedSubscription(std::shared_ptr<SubscriptionState> guard, Subscription inner) {
  auto held = std::make_shared<Subscription>(std::move(inner));
  // Links the two lifetimes: ending the guard cancels the source's subscription, which the
  // clean-up keeps alive until then.
  guard->setCleanup([held] { held->cancel(); });
  return Subscription(std::move(guard));
}

}  // namespace tarvex::detail

namespace tarvex {

// These match the extern template declarations in the headers; dropping one here would leave its
// users with unresolved symbols at link time.
template class Stream<bool>;
template class Stream<int>;
template class Stream<std::string>;
template class StreamController<bool>;
template class StreamController<int>;
template class StreamController<std::string>;
template class LatestValue<bool>;
template class LatestValue<std::string>;

}  // namespace tarvex
