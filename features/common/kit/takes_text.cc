// SPDX-License-Identifier: MIT
#include "features/common/kit/takes_text.h"

#include <gtkmm/widget.h>

namespace tarvex {

// Checks the underlying GTK object's type, so subclasses and other GtkEditable implementers count
// too.
bool takesText(Gtk::Widget& widget) {
  GtkWidget* raw = widget.gobj();
  return GTK_IS_EDITABLE(raw) || GTK_IS_TEXT_VIEW(raw);
}

}  // namespace tarvex
