// SPDX-License-Identifier: MIT
#include "network/server/transport/sign_in_throttle.h"

#include <algorithm>

namespace tarvex {

// Expiry happens on lookup: an entry whose last failure is more than `forgetAfter` ago is erased
// and counts as 0.
int SignInThrottle::failuresOf(const std::string& peer, const std::string& userName, Clock::TimePoint now) {
  auto found = failures_.find(Key{peer, userName});
  if (found == failures_.end()) return 0;
  if (now - found->second.last > options_.forgetAfter) {
    failures_.erase(found);
    return 0;
  }
  return found->second.count;
}

Clock::Duration SignInThrottle::delayFor(int connectionFailures, const std::string& peer, const std::string& userName,
                                         Clock::TimePoint now) {
  // The larger count wins, so neither a new name on the same connection nor a new connection for
  // the same name starts over.
  const int failures = std::max(connectionFailures, failuresOf(peer, userName, now));
  if (failures < options_.freeFailures) return Clock::Duration::zero();
  // With the defaults 5 failures bring 1 s, 6 bring 2 s, and 14 or more the full 10 s.
  return std::min(options_.step * (failures - options_.freeFailures + 1), options_.maxDelay);
}

void SignInThrottle::recordFailure(const std::string& peer, const std::string& userName, Clock::TimePoint now) {
  // Drops an expired entry first, so the count restarts at 1 and its place is free for the size
  // check.
  const int previous = failuresOf(peer, userName, now);
  Key key{peer, userName};
  if (!failures_.count(key) && failures_.size() >= options_.maxNames) {
    // Forget the entry that failed longest ago rather than growing without bound.
    auto oldest = std::min_element(failures_.begin(), failures_.end(),
                                   [](const auto& a, const auto& b) { return a.second.last < b.second.last; });
    failures_.erase(oldest);
  }
  Failures& entry = failures_[std::move(key)];
  entry.count = previous + 1;
  entry.last = now;
}

void SignInThrottle::recordSuccess(const std::string& peer, const std::string& userName) {
  failures_.erase(Key{peer, userName});
}

}  // namespace tarvex
