// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/drawingarea.h>

#include <string>

namespace tarvex {

/// A payment brand's SVG picture at `sizePx` × `sizePx`, in its own colours.
/// `assetPath` is the brand table's "assets/…" path, read from the bundle's
/// data folder.
class BrandPicture : public Gtk::DrawingArea {
 public:
  BrandPicture(std::string assetPath, int sizePx);
  const std::string& assetPath() const { return assetPath_; }
  void setAssetPath(std::string assetPath);
  /// False when the picture's file cannot be read (nothing is drawn).
  bool hasPicture() const;

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  std::string assetPath_;
};

}  // namespace tarvex
