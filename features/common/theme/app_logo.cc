// SPDX-License-Identifier: MIT
#include "features/common/theme/app_logo.h"

#include <gdk/gdk.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "core/utils/app_logger.h"
#include "features/common/theme/bundled_assets.h"

namespace tarvex {
namespace {

constexpr std::string_view kLogoAsset = "icons/tarvex_logo.png";

using LogoKey = std::tuple<std::string, int, int, int, ImageFit>;

/// The logo scaled to one box, or why it could not be: made with the plain C
/// calls of gdk-pixbuf and cairo alone, so that a thread may make it.
struct MadeLogo {
  cairo_surface_t* surface = nullptr;
  std::string error;
  MadeLogo() = default;
  MadeLogo(const MadeLogo&) = delete;
  MadeLogo& operator=(const MadeLogo&) = delete;
  ~MadeLogo() {
    if (surface != nullptr) cairo_surface_destroy(surface);
  }
};

std::shared_ptr<MadeLogo> makeLogo(const LogoKey& key) {
  const auto& [path, width, height, factor, fit] = key;
  auto made = std::make_shared<MadeLogo>();
  const int boxWidth = width * factor;
  const int boxHeight = height * factor;
  int pictureWidth = 0;
  int pictureHeight = 0;
  if (gdk_pixbuf_get_file_info(path.c_str(), &pictureWidth, &pictureHeight) == nullptr || pictureWidth <= 0 ||
      pictureHeight <= 0) {
    made->error = "not a picture";
    return made;
  }
  const double scaleX = static_cast<double>(boxWidth) / pictureWidth;
  const double scaleY = static_cast<double>(boxHeight) / pictureHeight;
  const double scale = fit == ImageFit::cover ? std::max(scaleX, scaleY) : std::min(scaleX, scaleY);
  // Read straight at the size drawn: scaling the whole picture while
  // painting it cost as much again as reading it, before the first window.
  GError* error = nullptr;
  GdkPixbuf* picture = gdk_pixbuf_new_from_file_at_scale(
      path.c_str(), std::max(1, static_cast<int>(std::lround(pictureWidth * scale))),
      std::max(1, static_cast<int>(std::lround(pictureHeight * scale))), FALSE, &error);
  if (picture == nullptr) {
    made->error = error != nullptr ? error->message : "not a picture";
    g_clear_error(&error);
    return made;
  }
  made->surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, boxWidth, boxHeight);
  cairo_t* paint = cairo_create(made->surface);
  gdk_cairo_set_source_pixbuf(paint, picture, (boxWidth - gdk_pixbuf_get_width(picture)) / 2.0,
                              (boxHeight - gdk_pixbuf_get_height(picture)) / 2.0);
  cairo_paint(paint);
  cairo_destroy(paint);
  g_object_unref(picture);
  cairo_surface_set_device_scale(made->surface, factor, factor);
  return made;
}

/// One box's logo, shared by every logo of that box in the process (read
/// again when the data folder changes): being made, or made.
struct LogoEntry {
  std::shared_future<std::shared_ptr<MadeLogo>> making;
  std::optional<Cairo::RefPtr<Cairo::ImageSurface>> surface;
};

std::map<LogoKey, LogoEntry>& logos() {
  static std::map<LogoKey, LogoEntry> made;
  return made;
}

LogoKey logoKey(int width, int height, int factor, ImageFit fit) {
  return {bundledAssetPath(kLogoAsset).string(), width, height, factor, fit};
}

// The entry of a box's logo, its making started (on a thread of its own, or
// when first asked for) unless that box's is made or being made already. The
// 512-pixel picture is read only to make a size not made before and is not
// kept: a megabyte that the logos of the first screen and of the bars do not
// need once drawn.
LogoEntry& startLogo(int width, int height, int factor, ImageFit fit, std::launch how) {
  LogoKey key = logoKey(width, height, factor, fit);
  if (auto found = logos().find(key); found != logos().end()) return found->second;
  auto making = std::async(how, [key] { return makeLogo(key); }).share();
  return logos().emplace(std::move(key), LogoEntry{std::move(making), std::nullopt}).first->second;
}

// The logo scaled to one box, waiting for it when it is still being made. A
// picture that cannot be read gives a null surface, reported once.
Cairo::RefPtr<Cairo::ImageSurface> scaledLogo(int width, int height, int factor, ImageFit fit) {
  LogoEntry& entry = startLogo(width, height, factor, fit, std::launch::deferred);
  if (!entry.surface) {
    const std::shared_ptr<MadeLogo> made = entry.making.get();
    if (made->surface != nullptr) {
      entry.surface = Cairo::RefPtr<Cairo::ImageSurface>(new Cairo::ImageSurface(made->surface, false));
    } else {
      AppLogger::warning("The logo cannot be read from " + bundledAssetPath(kLogoAsset).string() + ": " + made->error);
      entry.surface = Cairo::RefPtr<Cairo::ImageSurface>();
    }
  }
  return *entry.surface;
}

}  // namespace

AppLogo::AppLogo(int width, int height, ImageFit fit) : fit_(fit) {
  set_size_request(width, height);
  set_name("app-logo");
  // Read meanwhile, at the size asked for, while the window is laid out: a
  // box allocated otherwise is made when first drawn.
  startLogo(width, height, std::max(1, get_scale_factor()), fit, std::launch::async);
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
