// SPDX-License-Identifier: MIT
#pragma once
// Waiting until a control can be used as a user would use it: shown, laid out
// and taking input. A button that a change of state enables (Pay once the
// cart shows its line) is pressed only once the screen shows that state; a
// part rebuilt by the last change is found afresh on every round.
#include <gtkmm/widget.h>

#include <stdexcept>
#include <string>

#include "features/support/widget_harness.h"

namespace tarvex::widgettest {

/// The widget named `name` under `root` once it is shown, laid out and sensitive.
/// @throw std::runtime_error when it never is (the hang guard passed).
inline Gtk::Widget& waitUntilUsable(Gtk::Widget& root, const std::string& name) {
  Gtk::Widget* widget = nullptr;
  const bool usable = runUntil([&] {
    widget = findByName(root, name);
    return widget != nullptr && isShown(*widget) && widget->is_sensitive() && widget->get_allocated_width() > 1 &&
           widget->get_allocated_height() > 1;
  });
  if (!usable) throw std::runtime_error(name + " never became usable");
  return *widget;
}

/// Clicks the widget named `name` under `root` once it can be used.
inline void clickWhenUsable(Gtk::Widget& root, const std::string& name) { clickCentre(waitUntilUsable(root, name)); }

}  // namespace tarvex::widgettest
