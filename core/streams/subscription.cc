// SPDX-License-Identifier: MIT
#include "core/streams/subscription.h"

#include <algorithm>
#include <exception>

#include "core/async/spawn.h"

namespace tarvex {

namespace detail {
void SubscriptionState::end() {
  if (!active_) return;
  active_ = false;
  // Moved out first: the clean-up may drop the last owner of this state.
  auto cleanup = std::move(cleanup_);
  cleanup_ = nullptr;
  runCleanup(cleanup);
}

void SubscriptionState::setCleanup(std::function<void()> cleanup) {
  if (active_) {
    cleanup_ = std::move(cleanup);
  } else {
    runCleanup(cleanup);
  }
}

// Ending runs in destructors: a clean-up that throws is reported, never
// passed on.
void SubscriptionState::runCleanup(const std::function<void()>& cleanup) noexcept {
  if (!cleanup) return;
  try {
    cleanup();
  } catch (...) {
    reportUncaughtError(std::current_exception());
  }
}
}  // namespace detail

void SubscriptionBag::add(Subscription subscription) {
  // Ended ones are dropped so that a long-lived bag does not grow.
  std::erase_if(subscriptions_, [](const Subscription& s) { return !s.isActive(); });
  subscriptions_.push_back(std::move(subscription));
}

void SubscriptionBag::cancelAll() {
  auto all = std::move(subscriptions_);
  subscriptions_.clear();
  for (auto& s : all) s.cancel();
}

}  // namespace tarvex
