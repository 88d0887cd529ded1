// SPDX-License-Identifier: MIT
#include "network/sync/wire_reading.h"

#include <cmath>
#include <limits>
#include <stdexcept>

namespace tarvex::wire {
namespace {

// Reads typed values out of a JSON object received from the wire and turns each mismatch into an
// exception that names the place. The readers look their key up through member(), which makes a
// missing key and an explicit null the same; the optional ones answer both with nullopt, the
// required ones refuse both. Narrower readers build on wider ones: optionalInt on optionalInteger,
// requireTimestamp on requireText. Enum texts are matched against a list of names the caller
// supplies.
std::string where(std::string_view typeName, std::string_view key) {
  std::string text(typeName);
  text += '.';
  text += key;
  return text;
}

std::string supportedValues(std::span<const std::string_view> names) {
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) text += ", ";
    text += names[i];
  }
  return text;
}

}  // namespace

// Returns a reference, either into `object` or to one shared null that lives as long as the
// program. A found value is therefore valid only while `object` lives unchanged.
const Json& member(const Json& object, std::string_view key) {
  static const Json kNull;
  const auto found = object.find(key);
  return found == object.end() ? kNull : *found;
}

void requireObject(const Json& json, std::string_view typeName) {
  if (!json.is_object()) detail::failJson(typeName, "an object", json);
}

std::string requireText(const Json& object, std::string_view typeName, std::string_view key) {
  const Json& value = member(object, key);
  if (!value.is_string()) detail::failJson(where(typeName, key), "a string", value);
  return value.get<std::string>();
}

std::optional<std::string> optionalText(const Json& object, std::string_view typeName, std::string_view key) {
  const Json& value = member(object, key);
  if (value.is_null()) return std::nullopt;
  if (!value.is_string()) detail::failJson(where(typeName, key), "a string", value);
  return value.get<std::string>();
}

bool requireBool(const Json& object, std::string_view typeName, std::string_view key) {
  const Json& value = member(object, key);
  if (!value.is_boolean()) detail::failJson(where(typeName, key), "a boolean", value);
  return value.get<bool>();
}

std::optional<bool> optionalBool(const Json& object, std::string_view typeName, std::string_view key) {
  const Json& value = member(object, key);
  if (value.is_null()) return std::nullopt;
  // Null is already handled, so requireBool can only succeed or fail on a wrong kind.
  return requireBool(object, typeName, key);
}

std::optional<Json> optionalObject(const Json& object, std::string_view typeName, std::string_view key) {
  const Json& value = member(object, key);
  if (value.is_null()) return std::nullopt;
  if (!value.is_object()) detail::failJson(where(typeName, key), "an object", value);
  return value;
}

std::optional<std::int64_t> optionalInteger(const Json& object, std::string_view typeName, std::string_view key) {
  const Json& value = member(object, key);
  if (value.is_null()) return std::nullopt;
  // Unsigned numbers are left to the next branch, because a value above the int64 maximum would
  // not survive a direct read.
  if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    // 9223372036854775807 still passes; 9223372036854775808 falls through to the failure at the
    // end.
    if (number <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return static_cast<std::int64_t>(number);
    }
  } else if (value.is_number_float()) {
    // Truncation comes before the range test: 12.9 becomes 12 and -0.5 becomes 0. The lower bound
    // is inclusive since -2^63 is itself an int64; casting a double outside these bounds would be
    // undefined.
    const double number = std::trunc(value.get<double>());
    // 2^63 is the first double past the int64 range.
    if (std::isfinite(number) && number >= -9223372036854775808.0 && number < 9223372036854775808.0) {
      return static_cast<std::int64_t>(number);
    }
  }
  // The wording tells the two failures apart: 1e300 is a number but expected "an integer in
  // range", while the text "5" expected "a number".
  detail::failJson(where(typeName, key), value.is_number() ? "an integer in range" : "a number", value);
}

std::optional<int> optionalInt(const Json& object, std::string_view typeName, std::string_view key) {
  const auto number = optionalInteger(object, typeName, key);
  if (!number) return std::nullopt;
  // The value fits 64 bits but may not fit an int: 3000000000 is refused here instead of wrapping
  // round in the cast. The member is looked up again so that the error shows the value as
  // received.
  if (*number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max()) {
    detail::failJson(where(typeName, key), "an integer in range", member(object, key));
  }
  return static_cast<int>(*number);
}

DateTime requireTimestamp(const Json& object, std::string_view typeName, std::string_view key) {
  // A missing or non-text value fails in requireText, before any date parsing.
  return DateTime::parse(requireText(object, typeName, key));
}

// The result is a position in `names`, so a caller that casts it to an enum needs the names in the
// enum's order. With the names "a" and "b", the text "b" gives 1, while "B" throws.
std::size_t enumIndex(const Json& value, std::span<const std::string_view> names) {
  if (value.is_null()) {
    throw std::invalid_argument("A value must be provided. Supported values: " + supportedValues(names));
  }
  if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (names[i] == text) return i;
    }
  }
  // Reached by unknown texts and by values that are not text at all, such as a number.
  throw std::invalid_argument("`" + jsonText(value) + "` is not one of the supported values: " +
                              supportedValues(names));
}

std::string enumText(std::string_view typeName, std::string_view wireName) {
  std::string text(typeName);
  text += '.';
  text += wireName;
  return text;
}

std::size_t hashOf(const DateTime& time) noexcept {
  std::size_t seed = std::hash<std::int64_t>{}(time.microsecondsSinceEpoch());
  // The UTC flag is mixed in, so one instant held as UTC and as local time feeds different input
  // to the hash.
  hashCombine(seed, time.isUtc() ? 1 : 0);
  return seed;
}

}  // namespace tarvex::wire
