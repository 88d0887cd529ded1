// SPDX-License-Identifier: MIT
#include "features/common/theme/app_logo.h"

#include <gdkmm/general.h>
#include <gdkmm/pixbuf.h>

#include <algorithm>

#include "core/utils/app_logger.h"
#include "features/common/theme/bundled_assets.h"

namespace tarvex {
namespace {

// Read once for every logo of the process (again if the data folder changes).
Glib::RefPtr<Gdk::Pixbuf> logoPicture() {
  static Glib::RefPtr<Gdk::Pixbuf> picture;
  static std::string readFrom;
  const std::string path = bundledAssetPath("icons/tarvex_logo.png").string();
  if (path != readFrom) {
    readFrom = path;
    picture.reset();
    try {
      picture = Gdk::Pixbuf::create_from_file(path);
    } catch (const Glib::Error& error) {
      AppLogger::warning("The logo cannot be read from " + path + ": " + std::string(error.what()));
    }
  }
  return picture;
}

}  // namespace

AppLogo::AppLogo(int width, int height, ImageFit fit) : fit_(fit) {
  set_size_request(width, height);
  set_name("app-logo");
}

bool AppLogo::hasPicture() const { return static_cast<bool>(logoPicture()); }

bool AppLogo::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const Glib::RefPtr<Gdk::Pixbuf> picture = logoPicture();
  if (!picture) return true;
  const int width = get_allocated_width();
  const int height = get_allocated_height();
  const int factor = std::max(1, get_scale_factor());
  if (width <= 0 || height <= 0) return true;
  if (!scaled_ || width != scaledWidth_ || height != scaledHeight_ || factor != scaledFactor_) {
    scaled_ = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width * factor, height * factor);
    auto paint = Cairo::Context::create(scaled_);
    const double scaleX = static_cast<double>(width * factor) / picture->get_width();
    const double scaleY = static_cast<double>(height * factor) / picture->get_height();
    const double scale = fit_ == ImageFit::cover ? std::max(scaleX, scaleY) : std::min(scaleX, scaleY);
    paint->translate((width * factor - picture->get_width() * scale) / 2,
                     (height * factor - picture->get_height() * scale) / 2);
    paint->scale(scale, scale);
    Gdk::Cairo::set_source_pixbuf(paint, picture, 0, 0);
    paint->paint();
    cairo_surface_set_device_scale(scaled_->cobj(), factor, factor);
    scaledWidth_ = width;
    scaledHeight_ = height;
    scaledFactor_ = factor;
  }
  cr->set_source(scaled_, 0, 0);
  cr->paint();
  return true;
}

}  // namespace tarvex
