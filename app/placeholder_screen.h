// SPDX-License-Identifier: MIT
#pragma once
// The one screen the application image shows until the shell's start-up
// screen takes its place.
#include <gtkmm/box.h>
#include <gtkmm/label.h>

namespace tarvex {

class PlaceholderScreen : public Gtk::Box {
 public:
  PlaceholderScreen();

 private:
  Gtk::Label title_;
  Gtk::Label line_;
};

}  // namespace tarvex
