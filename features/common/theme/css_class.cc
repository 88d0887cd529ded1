// SPDX-License-Identifier: MIT
#include "features/common/theme/css_class.h"

#include <gtkmm/widget.h>

namespace tarvex {

void setCssClass(Gtk::Widget& widget, const char* cssClass, bool on) {
  if (on)
    widget.get_style_context()->add_class(cssClass);
  else
    widget.get_style_context()->remove_class(cssClass);
}

}  // namespace tarvex
