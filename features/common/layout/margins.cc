// SPDX-License-Identifier: MIT
#include "features/common/layout/margins.h"

#include <gtkmm/widget.h>

namespace tarvex {

// Sets all four sides, so a field left at its default resets that margin to 0; start and end
// follow the text direction.
void setMargins(Gtk::Widget& widget, Margins margins) {
  widget.set_margin_start(margins.start);
  widget.set_margin_end(margins.end);
  widget.set_margin_top(margins.top);
  widget.set_margin_bottom(margins.bottom);
}

}  // namespace tarvex
