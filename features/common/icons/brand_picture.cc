// SPDX-License-Identifier: MIT
#include "features/common/icons/brand_picture.h"

#include <librsvg/rsvg.h>

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>

#include "core/platform/system_library.h"
#include "core/utils/app_logger.h"
#include "features/common/theme/bundled_assets.h"

namespace tarvex {
namespace {

// librsvg (a large library with start-up work of its own) is opened when the
// first brand picture is read, not with the application: no first screen
// shows one. Null when the library cannot be opened (nothing is drawn).
#define TARVEX_RSVG_FUNCTIONS(X) \
  X(rsvg_handle_new_from_file) \
  X(rsvg_handle_render_document)
struct Rsvg {
  TARVEX_RSVG_FUNCTIONS(TARVEX_SYSTEM_FUNCTION)
};

const Rsvg* rsvg() {
  static const Rsvg* opened = []() -> const Rsvg* {
    try {
      return &systemFunctions<Rsvg>("librsvg-2.so.2", [](SystemLibrary& library, Rsvg& f) {
        TARVEX_RSVG_FUNCTIONS(TARVEX_BIND_SYSTEM_FUNCTION)
      });
    } catch (const std::runtime_error& missing) {
      AppLogger::warning(std::string("The brand pictures cannot be drawn: ") + missing.what());
      return nullptr;
    }
  }();
  return opened;
}

struct RsvgHandleRelease {
  void operator()(RsvgHandle* handle) const { g_object_unref(handle); }
};
using BrandSvg = std::unique_ptr<RsvgHandle, RsvgHandleRelease>;

// Each picture is parsed once for the process; a file that cannot be read
// stays null (and is reported once).
RsvgHandle* brandSvg(const std::string& assetPath) {
  static std::map<std::string, BrandSvg> parsed;
  const std::string file = bundledAssetPath(assetPath.starts_with("assets/") ? assetPath.substr(7) : assetPath).string();
  auto found = parsed.find(file);
  if (found == parsed.end()) {
    GError* error = nullptr;
    BrandSvg handle(rsvg() ? rsvg()->rsvg_handle_new_from_file(file.c_str(), &error) : nullptr);
    if (!handle && rsvg()) {
      AppLogger::warning("The picture " + file + " cannot be read: " + std::string(error ? error->message : "?"));
      g_clear_error(&error);
    }
    found = parsed.emplace(file, std::move(handle)).first;
  }
  return found->second.get();
}

}  // namespace

BrandPicture::BrandPicture(std::string assetPath, int sizePx) : assetPath_(std::move(assetPath)) {
  set_size_request(sizePx, sizePx);
  set_halign(Gtk::ALIGN_CENTER);
  set_valign(Gtk::ALIGN_CENTER);
}

void BrandPicture::setAssetPath(std::string assetPath) {
  if (assetPath == assetPath_) return;
  assetPath_ = std::move(assetPath);
  queue_draw();
}

void BrandPicture::setTint(std::string colourToken) {
  tint_ = std::move(colourToken);
  queue_draw();
}

bool BrandPicture::hasPicture() const { return brandSvg(assetPath_) != nullptr; }

bool BrandPicture::on_draw(const Cairo::RefPtr<Cairo::Context>& cr) {
  RsvgHandle* svg = brandSvg(assetPath_);
  if (!svg) return true;
  const double side = std::min(get_allocated_width(), get_allocated_height());
  const RsvgRectangle viewport{(get_allocated_width() - side) / 2, (get_allocated_height() - side) / 2, side, side};
  Gdk::RGBA colour;
  const bool tinted = !tint_.empty() && get_style_context()->lookup_color(tint_, colour);
  if (tinted) cr->push_group();
  GError* error = nullptr;
  if (!rsvg()->rsvg_handle_render_document(svg, cr->cobj(), &viewport, &error)) g_clear_error(&error);
  if (tinted) {
    // The picture's coverage becomes the mask of one flat colour.
    Cairo::RefPtr<Cairo::Pattern> shape = cr->pop_group();
    cr->set_source_rgba(colour.get_red(), colour.get_green(), colour.get_blue(), colour.get_alpha());
    cr->mask(shape);
  }
  return true;
}

}  // namespace tarvex
