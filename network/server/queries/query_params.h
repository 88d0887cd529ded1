// SPDX-License-Identifier: MIT
#pragma once
// How a live query reads its parameter object, one reader per kind. A value
// of the wrong JSON kind fails the query (std::invalid_argument naming the
// key); absent and null are the same.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/values/value_type.h"
#include "data/types/date_time.h"

namespace tarvex::query_params {

/// A text; absent or null is the empty text (an empty id matches no row).
std::string text(const Json& params, std::string_view key);
/// A text, or none when absent or null: for filters that absence switches off.
std::optional<std::string> optionalText(const Json& params, std::string_view key);
/// An ISO-8601 text (without offset: local time); none when absent or null.
/// @throw for another kind or a text that does not parse.
std::optional<DateTime> date(const Json& params, std::string_view key);
/// Any number, truncated toward zero.
std::int64_t number(const Json& params, std::string_view key, std::int64_t fallback);
/// A boolean, or none when absent or null.
std::optional<bool> flag(const Json& params, std::string_view key);
/// An array of texts; absent or null is the empty list.
std::vector<std::string> textList(const Json& params, std::string_view key);

/// The enumeration member a stored name gives: none for none or the empty
/// text, and none when `parse` fails (the filter is dropped); a parse that
/// falls back to a default member gives that member.
template <class E, class Parse>
std::optional<E> enumFromDbOrNull(const std::optional<std::string>& value, Parse parse) {
  if (!value || value->empty()) return std::nullopt;
  try {
    return std::optional<E>(parse(*value));
  } catch (...) {
    return std::nullopt;
  }
}

/// An enumeration parameter: enumFromDbOrNull of the text parameter.
template <class E, class Parse>
std::optional<E> enumeration(const Json& params, std::string_view key, Parse parse) {
  return enumFromDbOrNull<E>(optionalText(params, key), parse);
}

}  // namespace tarvex::query_params
