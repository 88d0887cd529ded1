// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/box.h>

#include <string>

namespace tarvex {

/// A card around its child, with no inner inset.
class TarvexContainer : public Gtk::Box {
 public:
  explicit TarvexContainer(Gtk::Widget& child);
};

/// A box of corner radius 12 and a faint 2-pixel outline, the child inset 20
/// on every side.
class TarvexOutlinerContainer : public Gtk::Box {
 public:
  explicit TarvexOutlinerContainer(Gtk::Widget& child);
};

/// A heading of a group of fields: a 20-pixel icon and the title, both in the
/// primary colour, the title cut with an ellipsis.
class SectionLabel : public Gtk::Box {
 public:
  SectionLabel(int icon, const std::string& title);
};

}  // namespace tarvex
