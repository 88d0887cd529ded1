// SPDX-License-Identifier: MIT
#pragma once
// The purchase dialog's add area filled as a user does, on any device.
#include <gtkmm/entry.h>
#include <gtkmm/window.h>

#include <chrono>
#include <string>

#include "features/support/widget_harness.h"

namespace tarvex::widgettest {

/// Types `text` into the item search and takes its first match with Enter.
inline void pickPurchaseItem(Gtk::Window& window, const std::string& text) {
  auto* search = dynamic_cast<Gtk::Entry*>(&waitUntilShown(window, "purchase-search"));
  search->set_text(text);
  pump();
  search->activate();
  pump();
}

/// Replaces the text of the add area's field `name` (purchase-quantity,
/// purchase-price).
inline void setPurchaseField(Gtk::Window& window, const std::string& name, const std::string& text) {
  dynamic_cast<Gtk::Entry*>(&waitUntilShown(window, name))->set_text(text);
  pump();
}

}  // namespace tarvex::widgettest
