// SPDX-License-Identifier: MIT
#include "features/common/layout/scrolled_column.h"

#include <gtkmm/box.h>
#include <gtkmm/scrolledwindow.h>

namespace tarvex {

// Nests a column in a scrolled window that fills the parent. With sideways scrolling off, the
// content's minimum width reaches the parent. Nothing is shown here: the caller fills the column
// and shows it.
Gtk::Box* packScrolledColumn(Gtk::Box& parent, int spacing, int border) {
  auto* scroll = Gtk::make_managed<Gtk::ScrolledWindow>();
  scroll->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, spacing);
  column->set_border_width(border);
  scroll->add(*column);
  parent.pack_start(*scroll, Gtk::PACK_EXPAND_WIDGET);
  return column;
}

}  // namespace tarvex
