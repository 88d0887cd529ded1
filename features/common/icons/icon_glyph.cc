// SPDX-License-Identifier: MIT
#include "features/common/icons/icon_glyph.h"

#include <glib.h>

#include <string>

namespace tarvex {

// Shows one icon font glyph as Pango markup in a label. The constructor and both setters end in
// render(), which rebuilds the whole markup from the stored fields, so changing one keeps the
// others.
IconGlyph::IconGlyph(int codePoint, int sizePx) : codePoint_(codePoint), sizePx_(sizePx) {
  get_style_context()->add_class("tarvex-icon");
  render();
}

void IconGlyph::setCodePoint(int codePoint) {
  if (codePoint == codePoint_)
    return;
  codePoint_ = codePoint;
  render();
}

std::string iconGlyphMarkup(int codePoint, int sizePx, const std::string& colour) {
  // g_unichar_to_utf8 adds no terminator; the zeroed buffer supplies it, so the string below ends
  // after the glyph's bytes.
  char utf8[8] = {};
  g_unichar_to_utf8(static_cast<gunichar>(codePoint), utf8);
  const std::string tint = colour.empty() ? std::string() : " foreground=\"" + colour + "\"";
  return "<span font_desc=\"MaterialIcons " + std::to_string(sizePx) + "px\"" + tint + ">" + std::string(utf8) + "</span>";
}

void IconGlyph::setColour(Argb colour) {
  colour_ = colour;
  render();
}

void IconGlyph::render() {
  // The opacity is raised to 1 first, so a translucent colour is drawn solid.
  set_markup(iconGlyphMarkup(codePoint_, sizePx_, colour_ ? cssColour(withOpacity(*colour_, 1.0)) : std::string()));
}

}  // namespace tarvex
