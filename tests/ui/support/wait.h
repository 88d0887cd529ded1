// SPDX-License-Identifier: MIT
#pragma once
// Waiting for something to happen, without fixed sleeps. Left at its default
// the limit is the hang guard of a wait for a condition, never a deadline.
#include <chrono>
#include <functional>

#include "support/main_loop_pump.h"

namespace tarvex::uitest {

using namespace std::chrono_literals;

// Runs the default GLib main context until done() holds or the time is up;
// gives done() at the end.
bool runMainLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = testing::kHangGuard);

// Checks done() every few milliseconds, without a main loop.
bool pollUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = testing::kHangGuard);

}  // namespace tarvex::uitest
