// SPDX-License-Identifier: MIT
#pragma once

// Reading the keys of a wire object (messages, commands, results): each
// reader takes the object and the key, treats a missing key as null and
// throws std::invalid_argument naming "<Type>.<key>" on a wrong kind.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/values/value_type.h"
#include "data/types/date_time.h"

namespace tarvex::wire {

/// The key's value, or null when the object has no such key.
const Json& member(const Json& object, std::string_view key);

/// @throw std::invalid_argument when `json` is not an object.
void requireObject(const Json& json, std::string_view typeName);

std::string requireText(const Json& object, std::string_view typeName, std::string_view key);
std::optional<std::string> optionalText(const Json& object, std::string_view typeName, std::string_view key);
bool requireBool(const Json& object, std::string_view typeName, std::string_view key);
std::optional<bool> optionalBool(const Json& object, std::string_view typeName, std::string_view key);
/// An object (its keys in the order received) or null.
std::optional<Json> optionalObject(const Json& object, std::string_view typeName, std::string_view key);
/// Any number, made an integer by truncation toward zero (12.9 reads as 12),
/// or null. A number that does not fit (or is not finite) fails.
std::optional<std::int64_t> optionalInteger(const Json& object, std::string_view typeName, std::string_view key);
std::optional<int> optionalInt(const Json& object, std::string_view typeName, std::string_view key);
/// ISO-8601 text: a zone makes it UTC, none local.
DateTime requireTimestamp(const Json& object, std::string_view typeName, std::string_view key);

/// The index of the wire text `value` holds among `names` (exact case).
/// @throw std::invalid_argument "A value must be provided. Supported values: a, b"
///        when null, "`x` is not one of the supported values: a, b" otherwise.
std::size_t enumIndex(const Json& value, std::span<const std::string_view> names);

/// "TypeName." and the member's wire text.
std::string enumText(std::string_view typeName, std::string_view wireName);

std::size_t hashOf(const DateTime& time) noexcept;

}  // namespace tarvex::wire
