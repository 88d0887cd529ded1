// SPDX-License-Identifier: MIT
#pragma once
// The pictures of a product or ingredient in the sync server's JSON: a list
// of standard Base64 texts under "images", one per picture in stored order,
// or null for none. Rows of live queries carry only "imageCount".
#include <optional>

#include "core/values/value_type.h"
#include "data/converters/images_list_converter.h"

namespace tarvex {

/// The pictures as the server reads them: Base64 texts, or null without any.
Json imagesToServerJson(const std::optional<ImageList>& images);

/// The pictures under "images" of a server row: none when missing or null.
/// @throw std::invalid_argument when it is not a list of Base64 texts.
std::optional<ImageList> imagesFromServerJson(const Json& row);

/// A product or ingredient row in the server's JSON: the row JSON with its
/// "images" as Base64 texts.
template <class Row>
Json rowToServerJson(const Row& row) {
  Json json = row.toJson();
  json["images"] = imagesToServerJson(row.images);
  return json;
}

/// Reads a server row: the row JSON reader for every column, the pictures
/// (when the row carries them) decoded from Base64.
/// @throw what the row JSON reader throws; std::invalid_argument for bad pictures.
template <class Row>
Row rowFromServerJson(const Json& json) {
  if (!json.is_object() || !json.contains("images")) return Row::fromJson(json);
  Json columns = json;
  columns.erase("images");
  Row row = Row::fromJson(columns);
  row.images = imagesFromServerJson(json);
  return row;
}

}  // namespace tarvex
