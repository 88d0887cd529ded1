// SPDX-License-Identifier: MIT
#include "presentation/images/picture_list.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace tarvex {

// Filters picked or dropped paths by their ending, edits picture lists and finds the slot under a
// drag. The list operations take their list by value and return the changed copy, so the caller's
// own list stays as it was unless moved in. A slot index from pictureSlotAt() can serve as the
// target of withPictureMoved() when slots and pictures are in the same order.
const std::vector<std::string>& pictureFilePatterns() {
  static const std::vector<std::string> patterns{"*.bmp", "*.gif", "*.jpeg", "*.jpg", "*.png", "*.webp"};
  return patterns;
}

bool hasPictureFileEnding(std::string_view path) {
  std::string lower(path);
  // The unsigned char parameter matters: std::tolower is undefined for negative values, which
  // bytes of accented names can be.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  for (std::string_view ending : {".png", ".jpg", ".jpeg", ".gif", ".webp", ".bmp"})
    if (lower.size() >= ending.size() && lower.compare(lower.size() - ending.size(), ending.size(), ending) == 0)
      return true;
  return false;
}

std::vector<std::filesystem::path> pictureFilesAmong(const std::vector<std::filesystem::path>& paths) {
  std::vector<std::filesystem::path> kept;
  for (const auto& path : paths)
    if (hasPictureFileEnding(path.string())) kept.push_back(path);
  return kept;
}

PictureList withPicturesAppended(PictureList list, const PictureList& added) {
  list.insert(list.end(), added.begin(), added.end());
  return list;
}

PictureList withPictureRemoved(PictureList list, std::size_t index) {
  if (index < list.size()) list.erase(list.begin() + static_cast<std::ptrdiff_t>(index));
  return list;
}

PictureList withPictureMoved(PictureList list, std::size_t from, std::size_t to) {
  // This check also keeps an empty list from reaching the erase.
  if (from >= list.size() || to >= list.size() || from == to) return list;
  PlatformImage moved = std::move(list[from]);
  list.erase(list.begin() + static_cast<std::ptrdiff_t>(from));
  // The target counts positions in the finished list: moving 0 to 2 in A B C D leaves B C D, then
  // gives B C A D. The last position equals end() after the erase, which insert accepts.
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
  return list;
}

std::optional<std::size_t> pictureSlotAt(const std::vector<PictureSlot>& slots, double x, double y) {
  std::optional<std::size_t> nearest;
  double best = std::numeric_limits<double>::infinity();
  for (std::size_t i = 0; i < slots.size(); ++i) {
    const PictureSlot& slot = slots[i];
    // Right and bottom edges are excluded, so slots that touch never both claim a point.
    if (x >= slot.x && x < slot.x + slot.width && y >= slot.y && y < slot.y + slot.height) return i;
    const double dx = x - (slot.x + slot.width / 2);
    const double dy = y - (slot.y + slot.height / 2);
    // Squared distances order the same as real ones, and the strict test keeps the earlier slot on
    // a tie.
    if (dx * dx + dy * dy < best) {
      best = dx * dx + dy * dy;
      nearest = i;
    }
  }
  return nearest;
}

}  // namespace tarvex
