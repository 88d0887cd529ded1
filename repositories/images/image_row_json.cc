// SPDX-License-Identifier: MIT
#include "repositories/images/image_row_json.h"

#include <stdexcept>
#include <vector>

#include "data/utils/base64.h"

namespace tarvex {

// Converts a row's pictures between the image list and the JSON texts exchanged with the server,
// keeping their order. No list becomes null and an empty list becomes [], so the two stay distinct
// in both directions.
Json imagesToServerJson(const std::optional<ImageList>& images) {
  if (!images) return nullptr;
  Json encoded = Json::array();
  for (const Bytes& image : images->toVector()) encoded.push_back(base64Encode(image));
  return encoded;
}

std::optional<ImageList> imagesFromServerJson(const Json& row) {
  const auto found = row.find("images");
  if (found == row.end() || found->is_null()) return std::nullopt;
  if (!found->is_array()) throw std::invalid_argument("\"images\" must be a list of Base64 texts");
  std::vector<Bytes> images;
  images.reserve(found->size());
  for (const Json& image : *found) {
    // One bad entry rejects the whole list, as nothing is returned before the loop ends.
    if (!image.is_string()) throw std::invalid_argument("\"images\" must be a list of Base64 texts");
    images.push_back(base64Decode(image.get<std::string>()));
  }
  return ImageList(std::move(images));
}

}  // namespace tarvex
