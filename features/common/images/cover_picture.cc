// SPDX-License-Identifier: MIT
#include "features/common/images/cover_picture.h"

#include <gdkmm/general.h>
#include <gdkmm/pixbuf.h>
#include <gdkmm/pixbufloader.h>

#include <algorithm>
#include <cmath>

#include "features/common/drawing/rounded_rectangle.h"
#include "presentation/images/picture_rules.h"

namespace tarvex {

// Decodes picture bytes at a capped size and paints them to cover a widget. setBytes() stores the
// result of decodedPixbuf() and queues a redraw; on_draw() clips to the chosen shape, then scales
// and centres the pixbuf. A failed decode leaves an empty pointer, which also replaces any earlier
// picture.
Glib::RefPtr<Gdk::Pixbuf> decodedPixbuf(const Bytes& bytes, int longest) {
  if (bytes.empty()) return {};
  try {
    auto loader = Gdk::PixbufLoader::create();
    // Fires during write(), once the dimensions are known, so a large picture is scaled while it
    // loads. Capturing the loader by reference avoids a cycle with its own signal.
    loader->signal_size_prepared().connect([&loader, longest](int width, int height) {
      const PictureSize capped = cappedPictureSize({width, height}, longest);
      if (capped.width != width || capped.height != height) loader->set_size(capped.width, capped.height);
    });
    loader->write(bytes.data(), bytes.size());
    loader->close();
    return loader->get_pixbuf();
  } catch (const Glib::Error&) {
    return {};
  }
}

CoverPicture::CoverPicture(int width, int height, double cornerRadius) : cornerRadius_(cornerRadius) {
  set_size_request(width, height);
}

CoverPicture::~CoverPicture() = default;

bool CoverPicture::setBytes(const Bytes& bytes) {
  int width = 0;
  int height = 0;
  get_size_request(width, height);
  // Twice the drawn size keeps the picture sharp on a scaled display.
  pixbuf_ = decodedPixbuf(bytes, std::max({width, height, 1}) * 2 * std::max(1, get_scale_factor()));
  queue_draw();
  return hasPicture();
}

bool CoverPicture::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  if (!pixbuf_) return true;
  const double width = get_allocated_width();
  const double height = get_allocated_height();
  if (cornerRadius_ < 0) {
    const double radius = std::min(width, height) / 2;
    cr->arc(width / 2, height / 2, radius, 0, 2 * M_PI);
  } else if (cornerRadius_ > 0) {
    roundedRectanglePath(cr, 0, 0, width, height, cornerRadius_);
  } else {
    cr->rectangle(0, 0, width, height);
  }
  cr->clip();
  // A 200 × 100 picture in a 100 × 100 area gets max(0.5, 1) = 1 and moves by (100 - 200) / 2 =
  // -50, which cuts 50 pixels from each side.
  const double scale = std::max(width / pixbuf_->get_width(), height / pixbuf_->get_height());
  cr->translate((width - pixbuf_->get_width() * scale) / 2, (height - pixbuf_->get_height() * scale) / 2);
  cr->scale(scale, scale);
  Gdk::Cairo::set_source_pixbuf(cr, pixbuf_, 0, 0);
  cr->paint();
  return true;
}

}  // namespace tarvex
