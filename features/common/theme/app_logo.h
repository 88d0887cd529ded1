// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/drawingarea.h>

namespace tarvex {

/// How a picture takes a box of another shape: whole inside it (contain), or
/// filling it with what sticks out cut off (cover); centred either way.
enum class ImageFit { contain, cover };

/// The Tarvex logo (the bundle's icons/tarvex_logo.png) drawn at a size.
class AppLogo : public Gtk::DrawingArea {
 public:
  AppLogo(int width, int height, ImageFit fit = ImageFit::contain);
  ImageFit fit() const { return fit_; }
  /// False when the picture could not be read (nothing is drawn then).
  bool hasPicture() const;

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  ImageFit fit_;
};

}  // namespace tarvex
