// SPDX-License-Identifier: MIT
#pragma once
// The picker's operations on a list of pictures (position 0 is the main
// picture). Each gives a new list; one that cannot apply gives the list as it was.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "repositories/images/platform_image.h"

namespace tarvex {

using PictureList = std::vector<PlatformImage>;

/// The file dialog's patterns for pictures.
const std::vector<std::string>& pictureFilePatterns();
/// True when the path, in lower case, ends in one of the picture endings
/// (.png, .jpg, .jpeg, .gif, .webp, .bmp).
bool hasPictureFileEnding(std::string_view path);
/// The dropped paths with a picture ending, in drop order.
std::vector<std::filesystem::path> pictureFilesAmong(const std::vector<std::filesystem::path>& paths);

PictureList withPicturesAppended(PictureList list, const PictureList& added);
/// Without the picture at `index`; the ones behind move up.
PictureList withPictureRemoved(PictureList list, std::size_t index);
/// The picture at `from` taken out and put in at `to`.
PictureList withPictureMoved(PictureList list, std::size_t from, std::size_t to);

struct PictureSlot {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
};
/// The slot a dragged picture lands in at (x, y): the one it is over, else
/// the one whose centre is nearest; none without slots.
std::optional<std::size_t> pictureSlotAt(const std::vector<PictureSlot>& slots, double x, double y);

}  // namespace tarvex
