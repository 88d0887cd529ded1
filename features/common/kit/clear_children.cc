// SPDX-License-Identifier: MIT
#include "features/common/kit/clear_children.h"

#include <glibmm/main.h>
#include <gtkmm/container.h>

namespace tarvex {

// Removes widgets and deletes only those that is_managed_() reports, either at once or from an
// idle callback.
void discardChild(Gtk::Container& container, Gtk::Widget& child) {
  const bool owned = child.is_managed_();
  container.remove(child);
  if (owned) delete &child;
}

void clearChildren(Gtk::Container& container) {
  // get_children() returns its own vector, so removing children does not disturb the loop.
  for (Gtk::Widget* child : container.get_children()) discardChild(container, *child);
}

void freeAfterCurrentEvent(Gtk::Widget& widget) {
  if (!widget.is_managed_()) return;
  Gtk::Widget* gone = &widget;
  // The callback holds a plain pointer, so nothing else may delete the widget before it runs.
  Glib::signal_idle().connect_once([gone] {
    if (gone->get_parent() == nullptr) delete gone;
  });
}

}  // namespace tarvex
