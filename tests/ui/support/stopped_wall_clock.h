// SPDX-License-Identifier: MIT
#pragma once
// The environment that stops a launched program's wall clock at noon of the
// screen tests' day (2026-01-01, tests/features/support/stopped_screen_clocks.h),
// so that what it shows of the time (the bar's clock, a row's date) is the
// same in every screenshot. libfaketime stands in for the system's time
// calls; the monotonic clock, which timers and frames run on, is left alone.
#include <map>
#include <string>

namespace tarvex::uitest {

inline std::map<std::string, std::string> stoppedWallClock() {
  return {{"LD_PRELOAD", TARVEX_STOPPED_CLOCK_LIBRARY},
          {"FAKETIME", "2026-01-01 12:00:00"},
          {"FAKETIME_DONT_FAKE_MONOTONIC", "1"}};
}

}  // namespace tarvex::uitest
