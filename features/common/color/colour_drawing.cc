// SPDX-License-Identifier: MIT
#include "features/common/color/colour_drawing.h"

#include <glib.h>
#include <pangomm/layout.h>

#include <cmath>
#include <string>

namespace tarvex {

// Converts between packed 8-bit Argb channels and the 0 to 1 doubles of Cairo and GDK, and draws
// icon glyphs with a colour set that way.
void setSourceArgb(const Cairo::RefPtr<Cairo::Context>& cr, Argb colour) {
  cr->set_source_rgba(redOf(colour) / 255.0, greenOf(colour) / 255.0, blueOf(colour) / 255.0, alphaOf(colour) / 255.0);
}

Argb themeArgb(const Glib::RefPtr<Gtk::StyleContext>& style, const char* token) {
  Gdk::RGBA colour;
  // An unknown token gives 0, whose alpha is zero too, so what is drawn with it does not show.
  if (!style->lookup_color(token, colour)) return 0;
  // Rounds instead of truncating: 0.5 * 255 = 127.5 becomes 128.
  return argbOf(static_cast<int>(std::lround(colour.get_alpha() * 255)), static_cast<int>(std::lround(colour.get_red() * 255)),
                static_cast<int>(std::lround(colour.get_green() * 255)), static_cast<int>(std::lround(colour.get_blue() * 255)));
}

void drawGlyphAt(const Cairo::RefPtr<Cairo::Context>& cr, int codePoint, int sizePx, double x, double y, Argb colour) {
  // g_unichar_to_utf8 writes at most six bytes and no terminator; the zeroed buffer supplies it.
  char utf8[8] = {};
  g_unichar_to_utf8(static_cast<gunichar>(codePoint), utf8);
  auto layout = Pango::Layout::create(cr);
  layout->set_font_description(Pango::FontDescription("MaterialIcons " + std::to_string(sizePx) + "px"));
  layout->set_text(utf8);
  Pango::Rectangle ink;
  Pango::Rectangle logical;
  layout->get_pixel_extents(ink, logical);
  cr->save();
  setSourceArgb(cr, colour);
  cr->move_to(x - logical.get_width() / 2.0, y - logical.get_height() / 2.0);
  layout->show_in_cairo_context(cr);
  cr->restore();
}

}  // namespace tarvex
