// SPDX-License-Identifier: MIT
#pragma once
// Slows down password guessing: after a number of failed sign-ins on one
// connection, or for one user name from one address, each further attempt is
// answered only after a short delay that grows with every failure. Failures
// are kept per address and name, so a stranger's guesses never slow the real
// user signing in from another terminal.
#include <chrono>
#include <cstddef>
#include <map>
#include <string>
#include <utility>

#include "core/async/clock.h"

namespace tarvex {

class SignInThrottle {
 public:
  struct Options {
    int freeFailures = 5;                                // failures answered at once
    Clock::Duration step = std::chrono::seconds(1);       // added per failure beyond them
    Clock::Duration maxDelay = std::chrono::seconds(10);  // the most an attempt waits
    Clock::Duration forgetAfter = std::chrono::minutes(15);  // an entry's failures expire
    std::size_t maxNames = 1000;                         // address and name pairs remembered at once
  };

  SignInThrottle() : SignInThrottle(Options{}) {}
  explicit SignInThrottle(Options options) : options_(options) {}

  /// How long to wait before checking this attempt, given the failures so
  /// far on the connection and for the name from the address.
  Clock::Duration delayFor(int connectionFailures, const std::string& peer, const std::string& userName,
                           Clock::TimePoint now);
  /// A failed attempt for the name from the address (the connection counts its own).
  void recordFailure(const std::string& peer, const std::string& userName, Clock::TimePoint now);
  /// A successful sign-in clears the name's failures from that address.
  void recordSuccess(const std::string& peer, const std::string& userName);

  int failuresOf(const std::string& peer, const std::string& userName, Clock::TimePoint now);

 private:
  using Key = std::pair<std::string, std::string>;  // address, user name
  struct Failures {
    int count = 0;
    Clock::TimePoint last;
  };

  Options options_;
  std::map<Key, Failures> failures_;
};

}  // namespace tarvex
