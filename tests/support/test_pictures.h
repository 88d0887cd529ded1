// SPDX-License-Identifier: MIT
#pragma once
// Pictures made in the test: a gradient (or noise) of a size, written in a
// format gdk-pixbuf writes ("png", "jpeg", "bmp").
#include <gdk-pixbuf/gdk-pixbuf.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace tarvex::testing {

struct TestPicture {
  int width = 0;
  int height = 0;
  bool alpha = false;
  bool noise = false;  ///< random pixels, which hardly compress
};

inline std::vector<std::uint8_t> testPictureBytes(TestPicture spec, const char* type = "png") {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, spec.alpha, 8, spec.width, spec.height);
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  const int channels = gdk_pixbuf_get_n_channels(pixbuf);
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  std::mt19937 random(7);
  for (int y = 0; y < spec.height; ++y) {
    for (int x = 0; x < spec.width; ++x) {
      guchar* p = pixels + y * stride + x * channels;
      p[0] = spec.noise ? static_cast<guchar>(random()) : static_cast<guchar>(255 * x / std::max(1, spec.width - 1));
      p[1] = spec.noise ? static_cast<guchar>(random()) : static_cast<guchar>(255 * y / std::max(1, spec.height - 1));
      p[2] = spec.noise ? static_cast<guchar>(random()) : 160;
      if (spec.alpha) p[3] = 200;
    }
  }
  gchar* buffer = nullptr;
  gsize size = 0;
  GError* error = nullptr;
  const bool saved = gdk_pixbuf_save_to_buffer(pixbuf, &buffer, &size, type, &error, nullptr);
  g_object_unref(pixbuf);
  if (!saved) {
    const std::string why = error != nullptr ? error->message : "";
    g_clear_error(&error);
    throw std::runtime_error(std::string("cannot write a test picture as ") + type + ": " + why);
  }
  std::vector<std::uint8_t> bytes(reinterpret_cast<std::uint8_t*>(buffer), reinterpret_cast<std::uint8_t*>(buffer) + size);
  g_free(buffer);
  return bytes;
}

inline std::filesystem::path writeTestFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path;
}

}  // namespace tarvex::testing
