// SPDX-License-Identifier: MIT
#include "features/common/theme/app_logo.h"

#include <gdkmm/general.h>
#include <gdkmm/pixbuf.h>

#include <algorithm>
#include <map>
#include <string>
#include <tuple>

#include "core/utils/app_logger.h"
#include "features/common/theme/bundled_assets.h"

namespace tarvex {
namespace {

// The logo scaled to one box, shared by every logo of that box in the process
// (read again when the data folder changes). The 512-pixel picture is read
// only to make a size not made before and is not kept: a megabyte that the
// logos of the first screen and of the bars do not need once drawn. A
// picture that cannot be read gives a null surface, reported once.
Cairo::RefPtr<Cairo::ImageSurface> scaledLogo(int width, int height, int factor, ImageFit fit) {
  using Key = std::tuple<std::string, int, int, int, ImageFit>;
  static std::map<Key, Cairo::RefPtr<Cairo::ImageSurface>> made;
  const std::string path = bundledAssetPath("icons/tarvex_logo.png").string();
  const Key key{path, width, height, factor, fit};
  if (auto found = made.find(key); found != made.end()) return found->second;
  Cairo::RefPtr<Cairo::ImageSurface> scaled;
  Glib::RefPtr<Gdk::Pixbuf> picture;
  try {
    picture = Gdk::Pixbuf::create_from_file(path);
  } catch (const Glib::Error& error) {
    AppLogger::warning("The logo cannot be read from " + path + ": " + std::string(error.what()));
  }
  if (picture) {
    scaled = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, width * factor, height * factor);
    auto paint = Cairo::Context::create(scaled);
    const double scaleX = static_cast<double>(width * factor) / picture->get_width();
    const double scaleY = static_cast<double>(height * factor) / picture->get_height();
    const double scale = fit == ImageFit::cover ? std::max(scaleX, scaleY) : std::min(scaleX, scaleY);
    paint->translate((width * factor - picture->get_width() * scale) / 2,
                     (height * factor - picture->get_height() * scale) / 2);
    paint->scale(scale, scale);
    Gdk::Cairo::set_source_pixbuf(paint, picture, 0, 0);
    paint->paint();
    cairo_surface_set_device_scale(scaled->cobj(), factor, factor);
  }
  made.emplace(key, scaled);
  return scaled;
}

}  // namespace

AppLogo::AppLogo(int width, int height, ImageFit fit) : fit_(fit) {
  set_size_request(width, height);
  set_name("app-logo");
}

bool AppLogo::hasPicture() const {
  int width = 0;
  int height = 0;
  const std::string path = bundledAssetPath("icons/tarvex_logo.png").string();
  return gdk_pixbuf_get_file_info(path.c_str(), &width, &height) != nullptr && width > 0 && height > 0;
}

bool AppLogo::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  const int width = get_allocated_width();
  const int height = get_allocated_height();
  if (width <= 0 || height <= 0) return true;
  const Cairo::RefPtr<Cairo::ImageSurface> scaled = scaledLogo(width, height, std::max(1, get_scale_factor()), fit_);
  if (!scaled) return true;
  cr->set_source(scaled, 0, 0);
  cr->paint();
  return true;
}

}  // namespace tarvex
