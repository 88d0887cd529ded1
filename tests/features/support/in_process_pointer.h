// SPDX-License-Identifier: MIT
#pragma once
// Pointer events handed straight to a widget's window inside this process,
// not through the X server, so the window stack does not decide who gets
// them. Left for a few gestures the display's pointer does not drive as the
// widget expects yet (the chart's wheel and drag, a picture tile's drag, a
// popover's preset, the history's search field); not for new tests.
#include <vector>

#include "features/support/pointer_drag.h"

namespace Gtk {
class Widget;
}

namespace tarvex::widgettest::inprocess {

/// A press at the first point, a motion to each next one, a release at the last.
void dragAcross(Gtk::Widget& widget, const std::vector<DragPoint>& points);
/// A press at (x, y), `steps` motions to (x + dx, y) and a release there.
void dragFrom(Gtk::Widget& widget, double x, double y, double dx, int steps = 4);
/// One wheel step over the widget's centre.
void scrollWheel(Gtk::Widget& widget, bool up);
/// Two clicks at the widget's centre.
void doubleClick(Gtk::Widget& widget);
/// A click at the widget's centre.
void click(Gtk::Widget& widget);

/// A drag from one widget to another, step by step.
class PointerDrag {
 public:
  explicit PointerDrag(Gtk::Widget& from);
  void moveTo(Gtk::Widget& to);
  void release();

 private:
  Gtk::Widget& from_;
  double x_ = 0;
  double y_ = 0;
};

}  // namespace tarvex::widgettest::inprocess
