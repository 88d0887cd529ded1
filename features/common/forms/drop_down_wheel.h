// SPDX-License-Identifier: MIT
#pragma once
// Drop-downs never take the mouse wheel: a notch turned over one, focused or
// not, scrolls the page under it and never changes (and saves) the choice. A
// choice changes only by picking it from the list or with the keyboard.

namespace tarvex {

/// Installs the rule for every drop-down of the process; later calls do nothing.
void installDropDownWheelRule();

}  // namespace tarvex
