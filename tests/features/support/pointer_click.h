// SPDX-License-Identifier: MIT
#pragma once
// A click made by the display's own pointer (xdotool moves it and presses
// the button), so that the X server, not the test, decides which window gets
// it: a layer over a widget takes the click as it would take a user's.
namespace Gtk {
class Widget;
}

namespace tarvex::widgettest {

/// Clicks the display's pointer at the widget's centre, then runs the loop.
/// @throw std::runtime_error when xdotool cannot be run.
void clickWithDisplayPointer(Gtk::Widget& widget);

}  // namespace tarvex::widgettest
