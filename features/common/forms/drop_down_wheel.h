// SPDX-License-Identifier: MIT
#pragma once
// Drop-downs take the mouse wheel only while they hold the keyboard focus:
// a wheel turned over an unfocused drop-down scrolls the page under it and
// never changes (and saves) the choice.

namespace tarvex {

/// Installs the rule for every drop-down of the process; later calls do nothing.
void installDropDownWheelRule();

}  // namespace tarvex
