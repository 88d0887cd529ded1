// SPDX-License-Identifier: MIT
#pragma once
// Drags with the left button of the display's pointer: a press, motions with
// the button held, a release, at screen places that may leave the widget, as
// a user's hand moves (the press grabs the pointer for the pressed window).
#include <memory>
#include <utility>
#include <vector>

namespace Gtk {
class Widget;
}

namespace tarvex::widgettest {

class DisplayPointer;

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
  /// Presses the button at the centre of `from` (none, with a test failure,
  /// when the pointer cannot reach it).
  explicit PointerDrag(Gtk::Widget& from);
  ~PointerDrag();
  /// Moves the pointer, in a few steps, to the centre of `to`.
  void moveTo(Gtk::Widget& to);
  /// Releases the button where the pointer is, then runs the loop.
  void release();

 private:
  std::unique_ptr<DisplayPointer> pointer_;
  int atX_ = 0;
  int atY_ = 0;
  bool pressed_ = false;
  // The window pressed in, kept for the release: the dragged widget may be
  // made again meanwhile.
  GtkWidget* window_ = nullptr;
};

}  // namespace tarvex::widgettest
