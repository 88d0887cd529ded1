// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/label.h>

#include <optional>
#include <string>

#include "presentation/theme/argb_colour.h"

namespace tarvex {

/// A glyph of the icon font as Pango markup (for a text cell), in `colour`
/// ("#rrggbb") when given.
std::string iconGlyphMarkup(int codePoint, int sizePx, const std::string& colour = {});

/// A glyph of the icon font at a pixel size, in the label's CSS colour or in
/// a colour of its own (one that comes with the data, not the theme).
class IconGlyph : public Gtk::Label {
 public:
  IconGlyph(int codePoint, int sizePx);
  void setCodePoint(int codePoint);
  void setColour(Argb colour);
  int codePoint() const { return codePoint_; }
  int sizePx() const { return sizePx_; }
  std::optional<Argb> colour() const { return colour_; }

 private:
  void render();
  int codePoint_;
  int sizePx_;
  std::optional<Argb> colour_;
};

}  // namespace tarvex
