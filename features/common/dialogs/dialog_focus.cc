// SPDX-License-Identifier: MIT
#include "features/common/dialogs/dialog_focus.h"

#include <gtkmm/container.h>

#include <tuple>

#include "features/common/dialogs/dialog_footer.h"
#include "features/common/kit/takes_text.h"

namespace tarvex {
namespace {

// Chooses the widget that gets the keyboard first. A depth-first walk keeps the best field so far
// in a FieldAt, and the footer's default button stands in when no field qualifies. Positions come
// from the layout, so the dialog must be allocated first.
struct FieldAt {
  Gtk::Widget* field = nullptr;
  int y = 0;
  int x = 0;
};

void findFirstField(Gtk::Widget& root, Gtk::Widget& widget, FieldAt& best) {
  // Skips the whole subtree of a hidden or insensitive container.
  if (!widget.get_is_drawable() || !widget.is_sensitive()) return;
  if (takesText(widget)) {
    int x = 0;
    int y = 0;
    // Compares y before x: (40, 10) beats (40, 200), but (12, 300) beats both.
    if (widget.get_can_focus() && widget.translate_coordinates(root, 0, 0, x, y) &&
        (best.field == nullptr || std::tie(y, x) < std::tie(best.y, best.x)))
      best = FieldAt{&widget, y, x};
    return;
  }
  if (auto* container = dynamic_cast<Gtk::Container*>(&widget))
    for (Gtk::Widget* child : container->get_children()) findFirstField(root, *child, best);
}

}  // namespace

Gtk::Widget* firstTextField(Gtk::Widget& root) {
  FieldAt best;
  findFirstField(root, root, best);
  return best.field;
}

bool focusDialogStart(Gtk::Widget& dialog) {
  Gtk::Widget* start = firstTextField(dialog);
  if (start == nullptr) start = dialogDefaultButton(dialog);
  if (start == nullptr) return false;
  start->grab_focus();
  return true;
}

}  // namespace tarvex
