// SPDX-License-Identifier: MIT
#include "features/common/layout/brand_gradient.h"

namespace tarvex {
namespace {

// Paints the caller's path with a two-stop diagonal gradient whose colours are looked up in the
// style context; a name the theme lacks becomes transparent.
Gdk::RGBA namedColour(const Glib::RefPtr<Gtk::StyleContext>& style, const char* name) {
  Gdk::RGBA colour;
  if (!style->lookup_color(name, colour)) colour.set_rgba(0, 0, 0, 0);
  return colour;
}

}  // namespace

void fillWithBrandGradient(const Cairo::RefPtr<Cairo::Context>& cr, const Glib::RefPtr<Gtk::StyleContext>& style,
                           double width, double height) {
  const Gdk::RGBA start = namedColour(style, "brand_start");
  const Gdk::RGBA end = namedColour(style, "brand_end");
  // Runs from the origin of the context's current coordinates, so the box is expected to start at
  // 0,0.
  auto gradient = Cairo::LinearGradient::create(0, 0, width, height);
  gradient->add_color_stop_rgba(0, start.get_red(), start.get_green(), start.get_blue(), start.get_alpha());
  gradient->add_color_stop_rgba(1, end.get_red(), end.get_green(), end.get_blue(), end.get_alpha());
  cr->set_source(gradient);
  // Clears the path as well; a caller that needs it again must rebuild it.
  cr->fill();
}

}  // namespace tarvex
