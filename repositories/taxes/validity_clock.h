// SPDX-License-Identifier: MIT
#pragma once

#include <chrono>
#include <functional>

#include "core/streams/subscription.h"
#include "data/types/date_time.h"

namespace tarvex {

/// The time source of what changes with the time of day alone (a tax whose
/// period starts or ends): the present moment, and a one-shot wake-up that
/// cancelling the returned Subscription withdraws. Tests give their own.
struct ValidityClock {
  std::function<DateTime()> now;
  std::function<Subscription(std::chrono::milliseconds after, std::function<void()> wake)> wakeAfter;

  /// The wall clock and main-context timers.
  static ValidityClock system();
};

}  // namespace tarvex
