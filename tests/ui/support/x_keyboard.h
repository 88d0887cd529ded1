// SPDX-License-Identifier: MIT
#pragma once
// Keys pressed on the display's real keyboard (XTEST, through xdotool): they
// reach whichever window and widget hold the focus, as a user's would.
#include <string>
#include <vector>

namespace tarvex::uitest {

// Presses and releases each key in turn (X key names: "Tab", "Return", "Down").
// False when xdotool could not run.
bool pressKeys(const std::vector<std::string>& keys);
// Types the text character by character.
bool typeText(const std::string& text);

}  // namespace tarvex::uitest
