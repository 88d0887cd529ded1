// SPDX-License-Identifier: MIT
#pragma once
// Strict readings of a command's data (a JSON object) for the entity
// routines: a value of the wrong kind, or a required one that is missing,
// fails the whole command with std::invalid_argument naming the key.
#include <optional>
#include <string>
#include <string_view>

#include "core/values/value_type.h"
#include "data/types/date_time.h"

namespace tarvex::command_data {

/// A text. @throw when missing, null or not a text.
std::string requiredText(const Json& data, std::string_view key);
/// A text, or none when missing or null. @throw for any other kind.
std::optional<std::string> optionalText(const Json& data, std::string_view key);
/// A text, or `fallback` when missing or null. @throw for any other kind.
std::string textOr(const Json& data, std::string_view key, std::string_view fallback);
/// Any JSON number as a double, or `fallback` when missing or null. @throw for any other kind.
double numberOr(const Json& data, std::string_view key, double fallback);
/// A date as parseSyncDate reads it (a date text, epoch milliseconds), or now
/// when missing or null. @throw for a value that gives no date.
DateTime strictDate(const Json& data, std::string_view key);

}  // namespace tarvex::command_data
