// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "data/converters/images_list_converter.h"
#include "data/types/bytes.h"

namespace tarvex {

/// A picture as forms, view models and image views pass it around.
struct PlatformImage {
  std::string name;
  std::int64_t size = 0;
  Bytes bytes;

  bool operator==(const PlatformImage&) const = default;
  std::size_t hash() const noexcept;

  /// One value per byte array, in order; each named by the array's identity
  /// (its address), so two separately read copies of a picture get
  /// different names and the same array always the same one.
  static std::vector<PlatformImage> fromBytesList(const std::vector<Bytes>& images);
  static std::vector<PlatformImage> fromBytesList(const ImageList& images);
  /// All bytes of a file the user picked, named by the file's name.
  /// @throw std::runtime_error when the file cannot be read.
  static PlatformImage fromPlatformFile(const std::filesystem::path& file);
};

/// The row's image list of the pictures: each one's bytes, in order.
ImageList imageListOf(const std::vector<PlatformImage>& images);

/// A form's raw value of a picture: {"name", "size", "hash"}, enough to tell
/// a changed list from the one a form started with without its bytes.
void to_json(nlohmann::ordered_json& json, const PlatformImage& image);

}  // namespace tarvex

template <>
struct std::hash<tarvex::PlatformImage> {
  std::size_t operator()(const tarvex::PlatformImage& image) const noexcept { return image.hash(); }
};
