// SPDX-License-Identifier: MIT
#pragma once
// The pictures of the demo catalogue: those fetched beforehand, and the
// generated picture that stands in for any row that got none.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "data/types/bytes.h"

namespace tarvex::demo {

/// What a fetch brought: pictures by "ing:<name>" / "prod:<name>", and
/// avatars in download order. Empty: nothing fetched.
struct DemoPhotos {
  std::map<std::string, Bytes> images;
  std::vector<Bytes> avatars;
};

/// A 96 × 96, 24-bit bitmap (27702 bytes): a centred disc 64 across in a dark
/// shade of the colour of catalogue row `rowNumber` (1-based) on a light one.
Bytes generatedPicture(int rowNumber);

/// The avatar file of a user inside `folder`: "user_<id>.jpg", only for a
/// canonical UUID (lower-case, hyphenated), else none.
std::optional<std::filesystem::path> avatarFileFor(const std::filesystem::path& folder, const std::string& userId);

}  // namespace tarvex::demo
