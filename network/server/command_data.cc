// SPDX-License-Identifier: MIT
#include "network/server/command_data.h"

#include <cmath>
#include <stdexcept>

#include "network/server/entity_serializers.h"

namespace tarvex::command_data {
namespace {

// Treats a missing key, a null value and data that isn't an object alike: all give null. The
// pointer refers into data and is good only while data lives unchanged.
const Json* find(const Json& data, std::string_view key) {
  if (!data.is_object()) return nullptr;
  const auto value = data.find(std::string(key));
  if (value == data.end() || value->is_null()) return nullptr;
  return &*value;
}

// Names the JSON type found, not the value: a text under "rate" gives "rate" must be a number, not
// string.
[[noreturn]] void wrongKind(std::string_view key, std::string_view expected, const Json& value) {
  throw std::invalid_argument("\"" + std::string(key) + "\" must be " + std::string(expected) + ", not " +
                              std::string(value.type_name()));
}

}  // namespace

// Only a missing or null value counts as absent; an empty text is accepted and returned.
std::string requiredText(const Json& data, std::string_view key) {
  const Json* value = find(data, key);
  if (value == nullptr) throw std::invalid_argument("\"" + std::string(key) + "\" is required");
  if (!value->is_string()) wrongKind(key, "a text", *value);
  return value->get<std::string>();
}

std::optional<std::string> optionalText(const Json& data, std::string_view key) {
  const Json* value = find(data, key);
  if (value == nullptr) return std::nullopt;
  if (!value->is_string()) wrongKind(key, "a text", *value);
  return value->get<std::string>();
}

// The fallback covers an absent value only; a value of another type still throws.
std::string textOr(const Json& data, std::string_view key, std::string_view fallback) {
  return optionalText(data, key).value_or(std::string(fallback));
}

double numberOr(const Json& data, std::string_view key, double fallback) {
  const Json* value = find(data, key);
  if (value == nullptr) return fallback;
  if (!value->is_number()) wrongKind(key, "a number", *value);
  return value->get<double>();
}

std::int64_t wholeNumberOr(const Json& data, std::string_view key, std::int64_t fallback) {
  const Json* value = find(data, key);
  if (value == nullptr) return fallback;
  if (!value->is_number()) wrongKind(key, "a number", *value);
  if (value->is_number_integer()) return value->get<std::int64_t>();
  // Fractions are cut towards zero: 2.9 gives 2 and -2.9 gives -2.
  return static_cast<std::int64_t>(std::trunc(value->get<double>()));
}

// Unlike find, this counts a key holding null as present. The two WhenPresent readers rest on that
// difference.
bool hasKey(const Json& data, std::string_view key) {
  return data.is_object() && data.contains(std::string(key));
}

// None means the key was not sent at all. An explicit null is refused as a wrong kind, where
// numberOr would take its fallback.
std::optional<double> numberWhenPresent(const Json& data, std::string_view key) {
  if (!hasKey(data, key)) return std::nullopt;
  const Json& value = data.at(std::string(key));
  if (!value.is_number()) wrongKind(key, "a number", value);
  return value.get<double>();
}

std::optional<std::int64_t> wholeNumberWhenPresent(const Json& data, std::string_view key) {
  if (!hasKey(data, key)) return std::nullopt;
  const Json& value = data.at(std::string(key));
  if (!value.is_number()) wrongKind(key, "a number", value);
  // The value is known to be a number here, so the fallback 0 is not reached; the call only reuses
  // the rounding rule.
  return wholeNumberOr(data, key, 0);
}

// A missing or null date means the present moment, while a value that can't be read as a date
// throws instead of being replaced.
DateTime strictDate(const Json& data, std::string_view key) {
  const Json* value = find(data, key);
  if (value == nullptr) return DateTime::now();
  std::optional<DateTime> date = parseSyncDate(*value);
  if (!date) wrongKind(key, "a date", *value);
  return *date;
}

namespace detail {

// Throws on every call, so callers get no value back.
void noSuchMember(std::string_view key, const std::string& name) {
  throw std::invalid_argument("\"" + std::string(key) + "\": no member is named \"" + name + "\"");
}

}  // namespace detail

}  // namespace tarvex::command_data
