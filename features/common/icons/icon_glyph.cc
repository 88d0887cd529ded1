// SPDX-License-Identifier: MIT
#include "features/common/icons/icon_glyph.h"

#include <glib.h>

#include <string>

namespace tarvex {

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

void IconGlyph::render() {
  char utf8[8] = {};
  g_unichar_to_utf8(static_cast<gunichar>(codePoint_), utf8);
  set_markup("<span font_desc=\"MaterialIcons " + std::to_string(sizePx_) + "px\">" + std::string(utf8) + "</span>");
}

}  // namespace tarvex
