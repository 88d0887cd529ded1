// SPDX-License-Identifier: MIT
#pragma once
// Waiting for the window to lay out and draw what the test just changed (a
// new layer, a resize): GTK lays out in the frame clock's layout phase, which
// pump() alone may not reach.
#include <gtkmm/window.h>

namespace tarvex::widgettest {

/// Runs the main loop until the window has painted `frames` frames from now
/// (each asked for), then pumps what they queued.
void waitForLayout(Gtk::Window& window, int frames = 2);

}  // namespace tarvex::widgettest
