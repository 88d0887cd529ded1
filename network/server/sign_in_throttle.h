// SPDX-License-Identifier: MIT
#pragma once
// Slows down password guessing: after a number of failed sign-ins on one
// connection or for one user name, each further attempt is answered only
// after a short delay that grows with every failure.
#include <chrono>
#include <cstddef>
#include <map>
#include <string>

#include "core/async/clock.h"

namespace tarvex {

class SignInThrottle {
 public:
  struct Options {
    int freeFailures = 5;                                // failures answered at once
    Clock::Duration step = std::chrono::seconds(1);       // added per failure beyond them
    Clock::Duration maxDelay = std::chrono::seconds(10);  // the most an attempt waits
    Clock::Duration forgetAfter = std::chrono::minutes(15);  // a name's failures expire
    std::size_t maxNames = 1000;                         // names remembered at once
  };

  SignInThrottle() : SignInThrottle(Options{}) {}
  explicit SignInThrottle(Options options) : options_(options) {}

  /// How long to wait before checking this attempt, given the failures so
  /// far on the connection and for the name.
  Clock::Duration delayFor(int connectionFailures, const std::string& userName, Clock::TimePoint now);
  /// A failed attempt for the name (the connection counts its own).
  void recordFailure(const std::string& userName, Clock::TimePoint now);
  /// A successful sign-in clears the name's failures.
  void recordSuccess(const std::string& userName);

  int failuresOf(const std::string& userName, Clock::TimePoint now);

 private:
  struct Failures {
    int count = 0;
    Clock::TimePoint last;
  };

  Options options_;
  std::map<std::string, Failures> byName_;
};

}  // namespace tarvex
