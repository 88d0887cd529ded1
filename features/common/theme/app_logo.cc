// SPDX-License-Identifier: MIT
#include "features/common/theme/app_logo.h"

#include <gdkmm/general.h>
#include <gdkmm/pixbuf.h>

#include <algorithm>
#include <cmath>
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
  const int boxWidth = width * factor;
  const int boxHeight = height * factor;
  int pictureWidth = 0;
  int pictureHeight = 0;
  try {
    if (gdk_pixbuf_get_file_info(path.c_str(), &pictureWidth, &pictureHeight) == nullptr || pictureWidth <= 0 ||
        pictureHeight <= 0)
      throw Glib::FileError(Glib::FileError::FAILED, "not a picture");
    const double scaleX = static_cast<double>(boxWidth) / pictureWidth;
    const double scaleY = static_cast<double>(boxHeight) / pictureHeight;
    const double scale = fit == ImageFit::cover ? std::max(scaleX, scaleY) : std::min(scaleX, scaleY);
    // Read straight at the size drawn: scaling the whole picture while
    // painting it cost as much again as reading it, before the first window.
    picture = Gdk::Pixbuf::create_from_file(path, std::max(1, static_cast<int>(std::lround(pictureWidth * scale))),
                                            std::max(1, static_cast<int>(std::lround(pictureHeight * scale))), false);
  } catch (const Glib::Error& error) {
    AppLogger::warning("The logo cannot be read from " + path + ": " + std::string(error.what()));
  }
  if (picture) {
    scaled = Cairo::ImageSurface::create(Cairo::FORMAT_ARGB32, boxWidth, boxHeight);
    auto paint = Cairo::Context::create(scaled);
    Gdk::Cairo::set_source_pixbuf(paint, picture, (boxWidth - picture->get_width()) / 2.0,
                                  (boxHeight - picture->get_height()) / 2.0);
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
