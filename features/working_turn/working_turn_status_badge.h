// SPDX-License-Identifier: MIT
#pragma once

#include <glibmm/refptr.h>
#include <gtkmm/box.h>

namespace Gtk {
class CssProvider;
}

namespace tarvex {

/// @brief The status of one turn as a small chip: its label and padlock in
/// the status colour on that colour at 15 %.
class WorkingTurnStatusBadge : public Gtk::Box {
 public:
  explicit WorkingTurnStatusBadge(bool isOpen);

 private:
  Glib::RefPtr<Gtk::CssProvider> colours_;
};

}  // namespace tarvex
