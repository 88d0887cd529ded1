// SPDX-License-Identifier: MIT
#pragma once
// A display of the widget test's own: an Xvfb server started for this process
// and stopped with it, so its windows never lie over (or under) the windows of
// the tests that run beside it on the shared display.

namespace tarvex::widgettest {

/// Starts the server and points DISPLAY at it; false (DISPLAY unchanged)
/// when no Xvfb can be started. The server ends with this process.
bool startPrivateDisplay();

}  // namespace tarvex::widgettest
