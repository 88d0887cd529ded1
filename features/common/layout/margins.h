// SPDX-License-Identifier: MIT
#pragma once
// The four margins of a widget set at once.

namespace Gtk {
class Widget;
}

namespace tarvex {

struct Margins {
  int start = 0;
  int end = 0;
  int top = 0;
  int bottom = 0;
};

void setMargins(Gtk::Widget& widget, Margins margins);

/// The same margin on all four sides.
inline void setMargins(Gtk::Widget& widget, int all) { setMargins(widget, Margins{all, all, all, all}); }

}  // namespace tarvex
