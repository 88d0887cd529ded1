// SPDX-License-Identifier: MIT
#pragma once

#include <gtkmm/label.h>

namespace tarvex {

/// A glyph of the icon font at a pixel size, in the label's CSS colour.
class IconGlyph : public Gtk::Label {
 public:
  IconGlyph(int codePoint, int sizePx);
  void setCodePoint(int codePoint);
  int codePoint() const { return codePoint_; }
  int sizePx() const { return sizePx_; }

 private:
  void render();
  int codePoint_;
  int sizePx_;
};

}  // namespace tarvex
