// SPDX-License-Identifier: MIT
#pragma once
// A picture drawn from its bytes to fill its area (cover: scaled to the
// larger ratio, centred, cut at the edges), clipped to rounded corners or a
// circle.
#include <gtkmm/drawingarea.h>

#include <glibmm/refptr.h>

#include "data/types/bytes.h"

namespace Gdk {
class Pixbuf;
}

namespace tarvex {

class CoverPicture : public Gtk::DrawingArea {
 public:
  /// `cornerRadius` < 0 clips to a circle.
  CoverPicture(int width, int height, double cornerRadius = 0);
  ~CoverPicture() override;

  /// Shows the picture; false (and nothing drawn) when the bytes do not decode.
  bool setBytes(const Bytes& bytes);
  bool hasPicture() const { return static_cast<bool>(pixbuf_); }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override;

 private:
  double cornerRadius_;
  Glib::RefPtr<Gdk::Pixbuf> pixbuf_;
};

/// The pixbuf the bytes hold, decoded at no more than `longest` pixels on its
/// longest side; an empty pointer when they are no picture.
Glib::RefPtr<Gdk::Pixbuf> decodedPixbuf(const Bytes& bytes, int longest);

}  // namespace tarvex
