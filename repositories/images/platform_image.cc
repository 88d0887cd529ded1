// SPDX-License-Identifier: MIT
#include "repositories/images/platform_image.h"

#include <fstream>
#include <iterator>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/values/value_type.h"

namespace tarvex {
namespace {

// Builds picture values from stored byte arrays or a picked file, turns them back into a row's
// image list, and gives their hash and short JSON form. A value made from an array is named by
// that array's address, so the address must be taken before the bytes are copied into the value.
PlatformImage imageOf(const Bytes& bytes) {
  return {.name = std::to_string(reinterpret_cast<std::uintptr_t>(&bytes)),
          .size = static_cast<std::int64_t>(bytes.size()),
          .bytes = bytes};
}

}  // namespace

// Covers the same three members as the defaulted equality, so equal pictures hash alike.
std::size_t PlatformImage::hash() const noexcept {
  std::size_t seed = valueHash(name);
  hashCombine(seed, valueHash(size));
  hashCombine(seed, valueHash(bytes));
  return seed;
}

std::vector<PlatformImage> PlatformImage::fromBytesList(const std::vector<Bytes>& images) {
  std::vector<PlatformImage> values;
  values.reserve(images.size());
  // Bound by reference, since a copy would give the loop variable's address and not that of the
  // caller's array.
  for (const Bytes& bytes : images) values.push_back(imageOf(bytes));
  return values;
}

std::vector<PlatformImage> PlatformImage::fromBytesList(const ImageList& images) {
  std::vector<PlatformImage> values;
  values.reserve(images.size());
  for (std::size_t i = 0; i < images.size(); ++i) values.push_back(imageOf(images.at(i)));
  return values;
}

PlatformImage PlatformImage::fromPlatformFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("Cannot read " + file.string());
  // The extra parentheses keep this line from being parsed as a function declaration.
  Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw std::runtime_error("Cannot read " + file.string());
  // Braced initializers run left to right, so the size is read before the bytes are moved.
  return {.name = file.filename().string(), .size = static_cast<std::int64_t>(bytes.size()), .bytes = std::move(bytes)};
}

ImageList imageListOf(const std::vector<PlatformImage>& images) {
  std::vector<Bytes> bytes;
  bytes.reserve(images.size());
  for (const PlatformImage& image : images) bytes.push_back(image.bytes);
  return ImageList(std::move(bytes));
}

void to_json(nlohmann::ordered_json& json, const PlatformImage& image) {
  json = nlohmann::ordered_json{{"name", image.name}, {"size", image.size}, {"hash", image.hash()}};
}

}  // namespace tarvex
