// SPDX-License-Identifier: MIT
#include "data/demo/demo_pictures.h"

#include <algorithm>
#include <cstdint>

namespace tarvex::demo {
namespace {

// Draws a 24-bit bitmap for a catalogue row straight into a byte buffer, and names the avatar file
// that belongs to a user. The bitmap's header fields go in first, at fixed offsets through
// putLittleEndian, and the pixels follow, coloured from the row number alone, so the same row
// gives the same bytes. The avatar path depends on isCanonicalUuid accepting the id first.
constexpr int kPictureSide = 96;
constexpr double kPictureDiscRadius = 32;
constexpr std::uint32_t kPictureHeader = 54;
// 54 + 96 × 96 × 3 = 27702. A row takes 288 bytes, a multiple of four, so the format needs no row
// padding; a side not divisible by four would.
constexpr std::uint32_t kPictureSize = kPictureHeader + kPictureSide * kPictureSide * 3;

void putLittleEndian(Bytes& bytes, std::size_t at, std::uint32_t value, int width) {
  for (int i = 0; i < width; ++i) bytes[at + i] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
}

// Only lower-case hex digits and the four hyphens pass, so no path separator or dot can enter the
// file name.
bool isCanonicalUuid(const std::string& text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  return true;
}

}  // namespace

Bytes generatedPicture(int rowNumber) {
  Bytes bytes(kPictureSize, 0);
  bytes[0] = 'B';
  bytes[1] = 'M';
  putLittleEndian(bytes, 2, kPictureSize, 4);
  putLittleEndian(bytes, 10, kPictureHeader, 4);
  putLittleEndian(bytes, 14, 40, 4);
  putLittleEndian(bytes, 18, kPictureSide, 4);
  putLittleEndian(bytes, 22, kPictureSide, 4);
  putLittleEndian(bytes, 26, 1, 2);
  putLittleEndian(bytes, 28, 24, 2);
  const int n = rowNumber;
  // Bases stay below 170: row 1 gives 67, 101, 149. With the light lift of 130 a base can reach
  // 299, which shade caps at 255.
  const int red = (67 * n) % 170, green = (101 * n) % 170, blue = (149 * n) % 170;
  const auto shade = [](int base, int lift) { return static_cast<std::uint8_t>(std::min(base + lift, 255)); };
  // A disc of the dark shade on the light one: a checkerboard of two shades
  // would read as a transparent picture, not as the product's own.
  const double centre = (kPictureSide - 1) / 2.0;
  for (int row = 0; row < kPictureSide; ++row) {
    for (int column = 0; column < kPictureSide; ++column) {
      const double dx = column - centre;
      const double dy = row - centre;
      const bool light = dx * dx + dy * dy > kPictureDiscRadius * kPictureDiscRadius;
      const int lift = light ? 130 : 60;
      const std::size_t at = kPictureHeader + static_cast<std::size_t>(row) * kPictureSide * 3 + column * 3;
      // The format stores a pixel as blue, green, red.
      bytes[at] = shade(blue, lift);
      bytes[at + 1] = shade(green, lift);
      bytes[at + 2] = shade(red, lift);
    }
  }
  return bytes;
}

std::optional<std::filesystem::path> avatarFileFor(const std::filesystem::path& folder, const std::string& userId) {
  if (!isCanonicalUuid(userId)) return std::nullopt;
  return folder / ("user_" + userId + ".jpg");
}

}  // namespace tarvex::demo
