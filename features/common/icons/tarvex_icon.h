// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/box.h>

#include <optional>

#include "presentation/theme/argb_colour.h"

namespace tarvex {

class IconGlyph;
class BrandPicture;

/// Draws a stored icon code: a glyph of the icon font for a code of 0 or
/// more, in `colour` (the CSS colour when none); a payment brand's picture
/// for a brand's negative id, in its own colours; the help glyph for a
/// negative code no brand has.
///
/// Widget names: "tarvex-icon-glyph", "tarvex-icon-brand".
class TarvexIcon : public Gtk::Box {
 public:
  TarvexIcon(int iconCode, int sizePx, std::optional<Argb> colour = std::nullopt);

  void setIconCode(int iconCode);
  void setColour(std::optional<Argb> colour);
  int iconCode() const { return iconCode_; }

  /// The glyph drawn, or null when a brand's picture is drawn.
  IconGlyph* glyph();
  /// The brand's picture drawn, or null when a glyph is drawn.
  BrandPicture* brandPicture();

 private:
  void rebuild();
  void applyColour();

  int iconCode_;
  int sizePx_;
  std::optional<Argb> colour_;
  IconGlyph* glyph_ = nullptr;
  BrandPicture* brand_ = nullptr;
};

}  // namespace tarvex
