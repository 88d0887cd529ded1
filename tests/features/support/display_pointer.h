// SPDX-License-Identifier: MIT
#pragma once
// The screen tests' pointer: the display's own, moved and pressed through the
// X server (x_input.h), each step handled by the window before the next, so
// the stacking of the windows on the screen decides who gets a click, as for
// a user's mouse.
#include <functional>
#include <utility>
#include <vector>

#include "features/support/x_input.h"

namespace tarvex::widgettest {

/// A click of the display's pointer at the centre of the widget once a widget
/// just mapped is laid out: the pointer moves there (the widget scrolled into
/// view first, the device's window brought over another's), `button` (1 left,
/// 3 right) goes down and up `count` times, and the pointer leaves the window.
/// The X server gives the click to the window under the pointer, as a user's.
void clickWithDisplayPointer(Gtk::Widget& widget, unsigned button = 1, int count = 1);

/// A click of the display's pointer at the point (x, y) of the widget's
/// allocation, which may lie outside it (a place on a dimmed area beside a
/// dialog): the X server gives it to whatever window is there.
void clickAt(Gtk::Widget& widget, double x, double y, unsigned button = 1);

/// A click at the centre of `beneath` where `covering` lies over it (a layer
/// that blocks what is under it): `covering` must get the press.
void clickOver(Gtk::Widget& covering, Gtk::Widget& beneath);

/// Presses the first button at the widget's centre and holds it until `held`
/// is true (what a long press opens), then lets go; false when it never was.
bool pressAndHoldWithDisplayPointer(Gtk::Widget& widget, const std::function<bool()>& held);

/// A drag with the first button: pressed at the first point, moved through
/// each next one, let go at the last; points of the widget's allocation at
/// the press, which may leave it.
void dragWithDisplayPointer(Gtk::Widget& widget, const std::vector<std::pair<double, double>>& points);

/// Runs the widget's window to its next frame and what the frame let
/// through: the motions of a drag, and the release held behind them.
void letMotionThrough(GtkWidget* widget);

/// One step of the wheel (up or down) with the pointer over the widget's centre.
void wheelOver(Gtk::Widget& widget, bool up);

/// A test failure unless a press where the pointer is reaches the widget:
/// the window there is the widget's own, a child's of it, or the one it draws
/// on, not another widget's window stacked over it.
void expectPressReaches(Gtk::Widget& widget);

/// Turns the wheel of the display's pointer over the scrolled area that holds
/// the widget until the widget's centre is in view, as a user scrolls to a
/// control below the fold; false (with a test failure) when it never comes.
bool scrollIntoView(Gtk::Widget& widget);

/// Raises the widget's window when the window of another device of the test
/// (a top-level window of its own, no dialog or menu of this one) lies over
/// the widget: a user moves to the other terminal's screen before using it.
/// Popups, menus and dialogs over the widget stay where they are.
void bringWindowOver(Gtk::Widget& widget);

/// Gives the keyboard to the widget's window when another has it, as a window
/// manager does for the window a user clicks into (a menu's popup keeps its
/// own grab and is left alone); waits until the window is active.
void focusWindowOf(Gtk::Widget& widget);

/// Waits until a widget that is shown has its place (mapped in this frame, it
/// may still be a 1x1 placeholder); false when it went away meanwhile, with a
/// test failure when it stays shown and never gets its place.
bool awaitPlaceOnScreen(Gtk::Widget& widget);

class DisplayPointer {
 public:
  DisplayPointer() = default;
  /// Moves the pointer to `point` once the server has it there and this
  /// process has handled the crossing it made.
  void moveTo(ScreenPoint point);
  /// Presses (`down`) or lets go of `button` where the pointer is, and handles
  /// what the press or release made.
  void button(unsigned button, bool down);
  /// One step of the wheel (up or down) where the pointer is.
  void wheel(bool up);
  /// One step of the wheel sideways (left or right) where the pointer is.
  void wheelSideways(bool left);
  /// Leaves every window: the bottom-right corner of the screen, so that no
  /// widget is left under the pointer (hovered, or with a tooltip on its way).
  void park();

 private:
  void handled();
  void buttonHandled(int readBefore);
  void wheelStep(unsigned button);

  XInput input_;
};

}  // namespace tarvex::widgettest
