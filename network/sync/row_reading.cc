// SPDX-License-Identifier: MIT
#include "network/sync/row_reading.h"

#include <utility>
#include <vector>

#include "data/utils/base64.h"
#include "network/sync/sync_date.h"
#include "network/sync/wire_reading.h"

namespace tarvex::row_reading {

// Reads dates, enumeration texts and image lists from the server's entity JSON. Dates share one
// path, with syncDateOr adding its fallback to what optionalSyncDate finds, while imagesFromUpsert
// throws on a value of the wrong kind.
DateTime syncDateOr(const Json& row, std::string_view key, const DateTime& fallback) {
  return optionalSyncDate(row, key).value_or(fallback);
}

std::optional<DateTime> optionalSyncDate(const Json& row, std::string_view key) {
  return parseSyncDate(wire::member(row, key));
}

namespace row_detail {

std::optional<std::string> enumText(const Json& row, std::string_view key) {
  const std::optional<std::string> text = optionalText(row, key);
  if (!text) return std::nullopt;
  const auto first = text->find_first_not_of(" \t\r\n\f\v");
  // Whitespace alone counts as no text, so the enumeration readers in the header return their
  // fallback.
  if (first == std::string::npos) return std::nullopt;
  const auto last = text->find_last_not_of(" \t\r\n\f\v");
  // For two spaces, "cash" and one more space, first is 2 and last is 5, so 5 - 2 + 1 = 4
  // characters are kept.
  return text->substr(first, last - first + 1);
}

}  // namespace row_detail

ColumnValue<std::optional<ImageList>> imagesFromUpsert(const Json& row) {
  const Json& value = wire::member(row, "images");
  if (value.is_null()) return ColumnValue<std::optional<ImageList>>::absent();
  if (!value.is_array()) {
    throw std::invalid_argument(std::string("\"images\" must be a list, not ") + value.type_name());
  }
  std::vector<Bytes> images;
  images.reserve(value.size());
  for (const Json& element : value) {
    if (!element.is_string()) throw std::invalid_argument("\"images\" holds an element that is not text");
    // One element that fails to decode ends the whole call, so a partial list is never returned.
    images.push_back(base64Decode(element.get<std::string>()));
  }
  return std::optional<ImageList>(ImageList(std::move(images)));
}

}  // namespace tarvex::row_reading
