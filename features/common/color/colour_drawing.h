// SPDX-License-Identifier: MIT
#pragma once
// Cairo helpers the colour picker's hand-drawn parts share.

#include <cairomm/context.h>
#include <gtkmm/stylecontext.h>

#include "presentation/theme/argb_colour.h"

namespace tarvex {

void setSourceArgb(const Cairo::RefPtr<Cairo::Context>& cr, Argb colour);
/// A theme colour by token name (@on_surface …), as the style context has it.
Argb themeArgb(const Glib::RefPtr<Gtk::StyleContext>& style, const char* token);
/// A glyph of the icon font centred on (x, y).
void drawGlyphAt(const Cairo::RefPtr<Cairo::Context>& cr, int codePoint, int sizePx, double x, double y, Argb colour);

}  // namespace tarvex
