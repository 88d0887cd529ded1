// SPDX-License-Identifier: MIT
#include "presentation/images/picture_rules.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/l10n/refusal.h"

namespace tarvex {
namespace picture_rules_detail {

// Checks picture bytes and turns them into the form that gets stored, by way of gdk-pixbuf.
// Probing, preparing a picture and making a logo all begin in decode(), which yields the pixbuf,
// perhaps already shrunk, with the size and format read from the bytes. The latter two then turn
// the pixbuf upright, shrink what is still too large to the size cappedPictureSize() gives, and
// pass it to encode(). Bytes that do not decode give an empty result, which the probe hands on and
// the other two turn into a Refusal.
struct ObjectUnref {
  void operator()(gpointer object) const { g_object_unref(object); }
};
template <class T>
using GPtr = std::unique_ptr<T, ObjectUnref>;

// Decodes straight into the capped size where the format can (JPEG), so that
// a huge photograph never needs its full size in memory.
void capWhileLoading(GdkPixbufLoader* loader, gint width, gint height, gpointer longest) {
  const PictureSize capped = cappedPictureSize({width, height}, *static_cast<int*>(longest));
  // The loader ignores a new size once the size-prepared emission is over, so this must run inside
  // that handler. With a cap of 1600, a 4000x3000 picture is requested as 1600x1200.
  if (capped.width != width || capped.height != height) gdk_pixbuf_loader_set_size(loader, capped.width, capped.height);
}

struct Header {
  PictureProbe* probe;
  int longest;
};

void noteHeader(GdkPixbufLoader* loader, gint width, gint height, gpointer data) {
  auto* header = static_cast<Header*>(data);
  // Noted before a smaller size is requested, so later checks see the size of the file and not
  // that of the shrunk pixbuf.
  header->probe->size = {width, height};
  if (header->longest > 0) capWhileLoading(loader, width, height, &header->longest);
}

struct Decoded {
  GPtr<GdkPixbuf> pixbuf;
  PictureProbe probe;  // the size as stored in the bytes
};

// `longest` caps the decoded size; 0 decodes nothing and only reads the header.
std::optional<Decoded> decode(const Bytes& bytes, int longest) {
  if (bytes.empty()) return std::nullopt;
  GPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
  PictureProbe probe;
  Header header{&probe, longest};
  // The handler receives pointers to locals of this function, which outlive the write and close
  // calls that feed the loader.
  g_signal_connect(loader.get(), "size-prepared", G_CALLBACK(noteHeader), &header);
  GError* error = nullptr;
  const bool written = gdk_pixbuf_loader_write(loader.get(), bytes.data(), bytes.size(), &error);
  // Clearing also sets the pointer back to null, which the next GLib call requires of the error it
  // is given.
  g_clear_error(&error);
  // Closing tells the loader that no more data follows, so a truncated file may fail only here.
  // The pixbuf is fetched after that.
  const bool closed = gdk_pixbuf_loader_close(loader.get(), &error);
  g_clear_error(&error);
  GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get());
  // The size is still 0x0 when the handler never ran, so a missing header is refused here too.
  if (!written || !closed || pixbuf == nullptr || probe.size.width <= 0 || probe.size.height <= 0) return std::nullopt;
  if (GdkPixbufFormat* format = gdk_pixbuf_loader_get_format(loader.get())) {
    gchar* name = gdk_pixbuf_format_get_name(format);
    probe.format = name != nullptr ? name : "";
    g_free(name);
  }
  // The loader owns the pixbuf it returned; the extra reference keeps it alive when the loader is
  // released on return.
  return Decoded{GPtr<GdkPixbuf>(GDK_PIXBUF(g_object_ref(pixbuf))), std::move(probe)};
}

Bytes encode(GdkPixbuf* pixbuf, const char* type) {
  gchar* buffer = nullptr;
  gsize size = 0;
  GError* error = nullptr;
  // The options are key and value pairs ended by a null, and each format has its own keys: quality
  // for JPEG, compression for PNG.
  const bool saved = std::string_view(type) == "jpeg"
                         ? gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, type, &error, "quality", "85", nullptr)
                         : gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, type, &error, "compression", "9", nullptr);
  if (!saved) {
    // The message belongs to the error, so it is copied before the error is freed.
    const std::string why = error != nullptr ? error->message : "unknown";
    g_clear_error(&error);
    throw std::runtime_error("The picture could not be written as " + std::string(type) + ": " + why);
  }
  Bytes bytes(reinterpret_cast<std::uint8_t*>(buffer), reinterpret_cast<std::uint8_t*>(buffer) + size);
  g_free(buffer);
  return bytes;
}

// The name with an ending of the format written; one that already names it stays.
std::string namedFor(const std::string& name, const char* format) {
  std::string stem = name;
  std::string ending;
  const std::size_t slash = stem.find_last_of('/');
  const std::size_t dot = stem.find_last_of('.');
  // A dot counts only inside the last path part and not as its first character. "photo.png" splits
  // into "photo" and "png", while ".photo" and "a.b/photo" stay whole and simply gain an ending.
  if (dot != std::string::npos && dot > 0 && (slash == std::string::npos || dot > slash + 1)) {
    ending = stem.substr(dot + 1);
    stem.resize(dot);
  }
  gchar* lower = g_ascii_strdown(ending.c_str(), -1);
  const std::string lowered = lower;
  g_free(lower);
  const std::string wanted = format;
  // The comparison ignores case, so "photo.JPG" written as JPEG keeps its name, while "photo.PNG"
  // becomes "photo.jpg".
  if (lowered == wanted || (wanted == "jpeg" && lowered == "jpg")) return name;
  return stem + "." + (wanted == "jpeg" ? "jpg" : wanted);
}

}  // namespace picture_rules_detail

PictureSize cappedPictureSize(PictureSize size, int longest) {
  const int side = std::max(size.width, size.height);
  // Returning early for a side of 0 or less also keeps the division below from dividing by zero.
  if (side <= longest || side <= 0) return size;
  const double scale = static_cast<double>(longest) / side;
  // A very thin picture would otherwise lose a side: 10000x1 capped at 1600 scales its height to
  // 0.16, which rounds to 0 and is raised to 1.
  return {std::max(1, static_cast<int>(std::lround(size.width * scale))),
          std::max(1, static_cast<int>(std::lround(size.height * scale)))};
}

std::optional<PictureProbe> probePicture(const Bytes& bytes) {
  // Decoding at a tiny size keeps the check cheap for large pictures.
  std::optional<picture_rules_detail::Decoded> decoded = picture_rules_detail::decode(bytes, 16);
  if (!decoded) return std::nullopt;
  return std::move(decoded->probe);
}

PlatformImage preparedPicture(PlatformImage picture) {
  using namespace picture_rules_detail;
  std::optional<Decoded> decoded = decode(picture.bytes, kPictureLongestSide);
  if (!decoded) throw Refusal(RefusalKind::notAPicture, {picture.name});
  const PictureProbe& probe = decoded->probe;
  const bool keptFormat = probe.format == "png" || probe.format == "jpeg";
  const bool withinSize = cappedPictureSize(probe.size, kPictureLongestSide) == probe.size;
  // Missing one condition is enough to be rewritten: a 4000x3000 PNG of 1 MB for its sides, a
  // 1200x900 JPEG of 5 MB for its bytes. On this path the bytes and the name stay untouched.
  if (keptFormat && withinSize && picture.bytes.size() <= kPictureStoredBytes) {
    picture.size = static_cast<std::int64_t>(picture.bytes.size());
    return picture;
  }
  // Turning can swap width and height, so the target size is measured after it. The plain pointer
  // below only borrows; the smart pointers must stay alive until encode() has run.
  GPtr<GdkPixbuf> upright(gdk_pixbuf_apply_embedded_orientation(decoded->pixbuf.get()));
  GdkPixbuf* pixbuf = upright ? upright.get() : decoded->pixbuf.get();
  // A loader that cannot decode at a smaller size (most but JPEG) gives the full one.
  const PictureSize target = cappedPictureSize({gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf)},
                                               kPictureLongestSide);
  GPtr<GdkPixbuf> scaled;
  if (target.width != gdk_pixbuf_get_width(pixbuf) || target.height != gdk_pixbuf_get_height(pixbuf)) {
    scaled.reset(gdk_pixbuf_scale_simple(pixbuf, target.width, target.height, GDK_INTERP_BILINEAR));
    if (!scaled) throw std::runtime_error("The picture could not be scaled");
    pixbuf = scaled.get();
  }
  // The presence of an alpha channel decides, not the pixels: a fully opaque picture that has one
  // still becomes a PNG. JPEG cannot hold alpha.
  const bool transparent = gdk_pixbuf_get_has_alpha(pixbuf);
  const char* type = transparent ? "png" : "jpeg";
  picture.bytes = encode(pixbuf, type);
  picture.size = static_cast<std::int64_t>(picture.bytes.size());
  picture.name = namedFor(picture.name, type);
  return picture;
}

// Unlike preparedPicture(), there is no path that returns the input as it came: even a small PNG
// is decoded and encoded again.
Bytes logoAsPng(const Bytes& bytes, const std::string& name) {
  using namespace picture_rules_detail;
  std::optional<Decoded> decoded = decode(bytes, kLogoLongestSide);
  if (!decoded) throw Refusal(RefusalKind::notAPicture, {name});
  GPtr<GdkPixbuf> upright(gdk_pixbuf_apply_embedded_orientation(decoded->pixbuf.get()));
  GdkPixbuf* pixbuf = upright ? upright.get() : decoded->pixbuf.get();
  const PictureSize target =
      cappedPictureSize({gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf)}, kLogoLongestSide);
  GPtr<GdkPixbuf> scaled;
  if (target.width != gdk_pixbuf_get_width(pixbuf) || target.height != gdk_pixbuf_get_height(pixbuf)) {
    scaled.reset(gdk_pixbuf_scale_simple(pixbuf, target.width, target.height, GDK_INTERP_BILINEAR));
    if (!scaled) throw std::runtime_error("The picture could not be scaled");
    pixbuf = scaled.get();
  }
  return encode(pixbuf, "png");
}

}  // namespace tarvex
