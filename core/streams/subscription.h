// SPDX-License-Identifier: MIT
#pragma once
// Subscription: the owner of one listener's registration.
//
// Cancelling stops delivery at once (no event reaches the listener after
// cancel() returns) and runs the clean-up exactly once, whether the
// subscription ends by cancel(), by destruction or because its stream is
// done. cancel() is idempotent. SubscriptionBag owns many and cancels them
// all when it goes: a widget or state holder keeps one as a member.
//
// Main thread only, like every stream.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tarvex {

namespace detail {
class SubscriptionState {
 public:
  SubscriptionState() = default;
  explicit SubscriptionState(std::function<void()> cleanup) : cleanup_(std::move(cleanup)) {}
  bool isActive() const noexcept { return active_; }
  // Marks the subscription ended and runs the clean-up, once.
  void end();
  // Sets the clean-up; runs it at once when the subscription has already ended.
  void setCleanup(std::function<void()> cleanup);

 private:
  static void runCleanup(const std::function<void()>& cleanup) noexcept;
  bool active_ = true;
  std::function<void()> cleanup_;
};
}  // namespace detail

class [[nodiscard]] Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::function<void()> onCancel)
      : state_(std::make_shared<detail::SubscriptionState>(std::move(onCancel))) {}
  explicit Subscription(std::shared_ptr<detail::SubscriptionState> state) : state_(std::move(state)) {}
  Subscription(Subscription&& other) noexcept = default;
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      cancel();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { cancel(); }

  void cancel() {
    if (auto state = std::move(state_)) state->end();
  }
  bool isActive() const noexcept { return state_ && state_->isActive(); }

 private:
  std::shared_ptr<detail::SubscriptionState> state_;
};

class SubscriptionBag {
 public:
  SubscriptionBag() = default;
  SubscriptionBag(const SubscriptionBag&) = delete;
  SubscriptionBag& operator=(const SubscriptionBag&) = delete;
  ~SubscriptionBag() { cancelAll(); }

  void add(Subscription subscription);
  SubscriptionBag& operator+=(Subscription subscription) {
    add(std::move(subscription));
    return *this;
  }
  void cancelAll();
  std::size_t size() const noexcept { return subscriptions_.size(); }

 private:
  std::vector<Subscription> subscriptions_;
};

}  // namespace tarvex
