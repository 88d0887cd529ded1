// SPDX-License-Identifier: MIT
#pragma once
// Drags with the left button, as synthesized pointer events to one widget: a
// press, motions with the button held, a release, all to the pressed
// widget's window (the press grabs the pointer), with coordinates that may
// leave the widget as the pointer does.
#include <utility>
#include <vector>

namespace Gtk {
class Widget;
}

namespace tarvex::widgettest {

struct DragPoint {
  double x;
  double y;
};

/// Press at the first point, a motion to each next one, release at the last;
/// points in the widget's own coordinates.
void dragAcross(Gtk::Widget& widget, const std::vector<DragPoint>& points);

/// A drag from one widget to another, step by step.
class PointerDrag {
 public:
  /// Presses the button at the centre of `from`.
  explicit PointerDrag(Gtk::Widget& from);
  /// Moves the pointer, in a few steps, to the centre of `to`.
  void moveTo(Gtk::Widget& to);
  /// Releases the button where the pointer is, then runs the loop.
  void release();

 private:
  Gtk::Widget& from_;
  double x_ = 0;
  double y_ = 0;
};

}  // namespace tarvex::widgettest
