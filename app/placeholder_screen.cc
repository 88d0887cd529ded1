// SPDX-License-Identifier: MIT
#include "app/placeholder_screen.h"

namespace tarvex {

PlaceholderScreen::PlaceholderScreen() : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12) {
  // The view paints black behind us; the theme's window background goes on top.
  get_style_context()->add_class("background");
  set_valign(Gtk::ALIGN_FILL);
  set_halign(Gtk::ALIGN_FILL);

  title_.set_markup("<span size=\"xx-large\" weight=\"bold\">Tarvex POS</span>");
  title_.set_valign(Gtk::ALIGN_END);
  title_.set_vexpand(true);
  line_.set_text("The point of sale is getting ready.");
  line_.set_valign(Gtk::ALIGN_START);
  line_.set_vexpand(true);

  pack_start(title_);
  pack_start(line_);
}

}  // namespace tarvex
