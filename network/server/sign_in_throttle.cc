// SPDX-License-Identifier: MIT
#include "network/server/sign_in_throttle.h"

#include <algorithm>

namespace tarvex {

// Counts failed sign-ins per user name and turns the count into a waiting time; the caller passes
// in the time and the connection's own count, and expired names are dropped when they are next
// looked up.
int SignInThrottle::failuresOf(const std::string& userName, Clock::TimePoint now) {
  auto found = byName_.find(userName);
  if (found == byName_.end()) return 0;
  if (now - found->second.last > options_.forgetAfter) {
    byName_.erase(found);
    return 0;
  }
  return found->second.count;
}

Clock::Duration SignInThrottle::delayFor(int connectionFailures, const std::string& userName, Clock::TimePoint now) {
  const int failures = std::max(connectionFailures, failuresOf(userName, now));
  if (failures < options_.freeFailures) return Clock::Duration::zero();
  // With the default options, 4 failures wait nothing, 5 wait 1 s, 8 wait 4 s, and 14 or more stay
  // at 10 s.
  return std::min(options_.step * (failures - options_.freeFailures + 1), options_.maxDelay);
}

void SignInThrottle::recordFailure(const std::string& userName, Clock::TimePoint now) {
  // Read before the size check, since it may erase an expired entry; the count then restarts at 1.
  const int previous = failuresOf(userName, now);
  if (!byName_.count(userName) && byName_.size() >= options_.maxNames) {
    // Forget the name that failed longest ago rather than growing without bound.
    auto oldest = std::min_element(byName_.begin(), byName_.end(),
                                   [](const auto& a, const auto& b) { return a.second.last < b.second.last; });
    byName_.erase(oldest);
  }
  Failures& entry = byName_[userName];
  entry.count = previous + 1;
  entry.last = now;
}

void SignInThrottle::recordSuccess(const std::string& userName) { byName_.erase(userName); }

}  // namespace tarvex
