// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/drawingarea.h>

#include <string>

namespace tarvex {

/// A brand's SVG picture at `sizePx` × `sizePx`, in its own colours or, with a
/// tint, in one colour of the theme (its shape kept). `assetPath` is an
/// "assets/…" path, read from the bundle's data folder.
class BrandPicture : public Gtk::DrawingArea {
 public:
  BrandPicture(std::string assetPath, int sizePx);
  /// A theme colour token ("primary") that replaces the picture's colours.
  void setTint(std::string colourToken);
  const std::string& assetPath() const { return assetPath_; }
  void setAssetPath(std::string assetPath);
  /// False when the picture's file cannot be read (nothing is drawn).
  bool hasPicture() const;

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  std::string assetPath_;
  std::string tint_;
};

}  // namespace tarvex
