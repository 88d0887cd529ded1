// SPDX-License-Identifier: MIT
#pragma once
// Whether a screen still shows a loading spinner: a screenshot taken then
// shows how far the reads had come on that run.
#include <gtkmm/spinner.h>
#include <gtkmm/widget.h>

#include "features/support/widget_harness.h"

namespace tarvex::widgettest {

/// True while a spinner shows under `root` (root included).
inline bool spinnerShown(Gtk::Widget& root) {
  if (dynamic_cast<Gtk::Spinner*>(&root) != nullptr && isShown(root)) return true;
  for (Gtk::Widget* child : childrenOf(root)) {
    if (spinnerShown(*child)) return true;
  }
  return false;
}

}  // namespace tarvex::widgettest
