// SPDX-License-Identifier: MIT
// Every pointer gesture of the widget tests beyond a plain left click:
// buttons, drags and wheel steps of the display's own pointer, sent through
// the X server at the widget's place on the screen (display_pointer.h), so
// the stacking of the windows decides who gets them, as for a user's mouse.
#include <gtkmm/widget.h>

#include "features/support/display_pointer.h"
#include "features/support/frame_wait.h"
#include "features/support/pointer_buttons.h"
#include "features/support/pointer_drag.h"
#include "features/support/pointer_gestures.h"
#include "features/support/widget_harness.h"

namespace tarvex::widgettest {

void clickButtonAtCentre(Gtk::Widget& widget, unsigned button) {
  clickWithDisplayPointer(widget, button);
  pump();
}

void dragHorizontally(Gtk::Widget& widget, double dx, int steps) {
  dragFrom(widget, widget.get_allocated_width() / 2.0, widget.get_allocated_height() / 2.0, dx, steps);
}

void dragFrom(Gtk::Widget& widget, double x, double y, double dx, int steps) {
  std::vector<DragPoint> points{{x, y}};
  for (int step = 1; step <= steps; ++step) points.push_back({x + dx * step / steps, y});
  dragAcross(widget, points);
}

void dragAcross(Gtk::Widget& widget, const std::vector<DragPoint>& points) {
  std::vector<std::pair<double, double>> path;
  for (const DragPoint& point : points) path.emplace_back(point.x, point.y);
  dragWithDisplayPointer(widget, path);
  pump();
}

void scrollWheel(Gtk::Widget& widget, bool up) {
  wheelOver(widget, up);
  pump();
}

void doubleClick(Gtk::Widget& widget) {
  clickWithDisplayPointer(widget, 1, 2);
  pump();
}

PointerDrag::PointerDrag(Gtk::Widget& from) : pointer_(std::make_unique<DisplayPointer>()) {
  if (!awaitPlaceOnScreen(from) || !scrollIntoView(from)) return;
  const ScreenPoint at = screenCentreOf(from.gobj());
  pointer_->moveTo(at);
  bringWindowOver(from);
  focusWindowOf(from);
  expectPressReaches(from);
  atX_ = at.x;
  atY_ = at.y;
  window_ = GTK_WIDGET(g_object_ref(gtk_widget_get_toplevel(from.gobj())));
  pointer_->button(1, true);
  pressed_ = true;
}

PointerDrag::~PointerDrag() {
  // A drag the test left pressed lets go, or the next test's pointer would
  // start with the button held.
  if (pressed_) release();
  if (window_ != nullptr) g_object_unref(window_);
}

void PointerDrag::moveTo(Gtk::Widget& to) {
  if (!pressed_) return;
  const ScreenPoint target = screenCentreOf(to.gobj());
  constexpr int steps = 5;
  const int startX = atX_;
  const int startY = atY_;
  for (int i = 1; i <= steps; ++i) {
    atX_ = startX + (target.x - startX) * i / steps;
    atY_ = startY + (target.y - startY) * i / steps;
    pointer_->moveTo({atX_, atY_});
  }
  // The test looks once the window has the last motion, as a user sees the
  // drag follow the hand.
  letMotionThrough(to.gobj());
}

void PointerDrag::release() {
  if (!pressed_) return;
  pointer_->button(1, false);
  pressed_ = false;
  letMotionThrough(window_);
  pointer_->park();
  pump();
}

}  // namespace tarvex::widgettest
