// SPDX-License-Identifier: MIT
#pragma once
// What a picture must be before a product or ingredient stores it: a file
// that decodes as a picture, of a size every screen, ticket and the server's
// image answers can carry. Display-free (gdk-pixbuf decodes; no display).
#include <cstddef>
#include <optional>
#include <string>

#include "data/types/bytes.h"
#include "repositories/images/platform_image.h"

namespace tarvex {

/// The longest side, in pixels, of a stored picture.
inline constexpr int kPictureLongestSide = 1600;
/// The most bytes a stored picture keeps as it came; a larger file is written again.
inline constexpr std::size_t kPictureStoredBytes = 3u * 1024u * 1024u;

struct PictureSize {
  int width = 0;
  int height = 0;
  bool operator==(const PictureSize&) const = default;
};

/// The size scaled down, proportions kept, so that neither side exceeds
/// `longest`; unchanged when it already fits. Sides never drop below 1.
PictureSize cappedPictureSize(PictureSize size, int longest);

struct PictureProbe {
  PictureSize size;
  std::string format;  ///< gdk-pixbuf's name: "png", "jpeg", "gif", "bmp", "webp", ...
};

/// The picture the bytes hold, or none when they decode as no picture.
std::optional<PictureProbe> probePicture(const Bytes& bytes);

/// The picture as it is to be stored: a JPEG or PNG within both limits as it
/// came; any other picture decoded (turned upright when it says so), scaled
/// to kPictureLongestSide and written again, as PNG when it has transparency
/// and as JPEG otherwise, its name's extension following.
/// @throw Refusal (notAPicture, the name) when the bytes are no picture.
PlatformImage preparedPicture(PlatformImage picture);

/// The longest side, in pixels, of the stored business logo; tickets print it
/// far smaller.
inline constexpr int kLogoLongestSide = 512;

/// The bytes decoded as a picture (turned upright when it says so), scaled
/// to kLogoLongestSide when larger and written again as PNG, whatever format
/// they came in; nothing of the original file is kept.
/// @throw Refusal (notAPicture, `name`) when the bytes are no picture.
Bytes logoAsPng(const Bytes& bytes, const std::string& name);

}  // namespace tarvex
