// SPDX-License-Identifier: MIT
#pragma once
// Waiting for something to happen, with a limit, without fixed sleeps.
#include <chrono>
#include <functional>

namespace tarvex::uitest {

using namespace std::chrono_literals;

// Runs the default GLib main context until done() holds or the time is up;
// gives done() at the end.
bool runMainLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 15s);

// Checks done() every few milliseconds, without a main loop.
bool pollUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 15s);

}  // namespace tarvex::uitest
