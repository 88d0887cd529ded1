// SPDX-License-Identifier: MIT
#include "features/common/kit/accessible_name.h"

#include <atkmm/object.h>
#include <gtkmm/widget.h>

namespace tarvex {

void setAccessibleName(Gtk::Widget& widget, const std::string& name) {
  if (name.empty()) return;
  if (Glib::RefPtr<Atk::Object> accessible = widget.get_accessible()) accessible->set_name(name);
}

std::string accessibleNameOf(Gtk::Widget& widget) {
  Glib::RefPtr<Atk::Object> accessible = widget.get_accessible();
  return accessible ? std::string(accessible->get_name()) : std::string();
}

}  // namespace tarvex
