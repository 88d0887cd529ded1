// SPDX-License-Identifier: MIT
#pragma once
// Strict readings of a command's data (a JSON object) for the entity
// routines: a value of the wrong kind, or a required one that is missing,
// fails the whole command with std::invalid_argument naming the key.
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/values/value_type.h"
#include "data/enums/enum_support.h"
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
/// Any JSON number as a double when the key is there, none when it is not.
/// @throw for null or any other kind.
std::optional<double> numberWhenPresent(const Json& data, std::string_view key);
/// wholeNumberOr's reading when the key is there, none when it is not.
/// @throw for null or any other kind.
std::optional<std::int64_t> wholeNumberWhenPresent(const Json& data, std::string_view key);
/// Whether the key is there at all (null included).
bool hasKey(const Json& data, std::string_view key);
/// A date as parseSyncDate reads it (a date text, epoch milliseconds).
/// @throw when missing or null, or for a value that gives no date.
DateTime strictDate(const Json& data, std::string_view key);
/// Any JSON number truncated toward zero, or `fallback` when missing or null.
/// @throw for any other kind, or a number outside the 64-bit range.
std::int64_t wholeNumberOr(const Json& data, std::string_view key, std::int64_t fallback);
/// As wholeNumberOr, none when missing or null.
std::optional<std::int64_t> optionalWholeNumber(const Json& data, std::string_view key);
/// Any JSON number as a double, or none when missing or null. @throw for any other kind.
std::optional<double> optionalNumber(const Json& data, std::string_view key);
/// A JSON integer (a number written with a fraction is not one), or none when
/// missing or null. @throw for any other kind.
std::optional<std::int64_t> optionalInteger(const Json& data, std::string_view key);
/// As optionalInteger, `fallback` when missing or null.
std::int64_t integerOr(const Json& data, std::string_view key, std::int64_t fallback);
/// true or false, or `fallback` when missing or null. @throw for any other kind.
bool flagOr(const Json& data, std::string_view key, bool fallback);
/// As strictDate, none when missing or null.
std::optional<DateTime> optionalStrictDate(const Json& data, std::string_view key);
/// A date as parseSyncDate reads it; none when missing, null or no date. Never throws.
std::optional<DateTime> optionalLenientDate(const Json& data, std::string_view key);
/// The member whose name is exactly the text, or `fallback` when missing or
/// null. @throw for a text that names no member, or any other kind.
template <class E>
E memberOr(const Json& data, std::string_view key, E fallback) {
  const std::optional<std::string> name = optionalText(data, key);
  if (!name) return fallback;
  const std::optional<E> member = enumByName<E>(*name);
  if (!member) {
    throw std::invalid_argument("\"" + std::string(key) + "\" names no " + std::string(EnumTraits<E>::typeName) +
                                ": " + *name);
  }
  return *member;
}

namespace command_detail {
[[noreturn]] void noSuchMember(std::string_view key, const std::string& name);
}

/// The member whose exact, case-sensitive name the text is, or `fallback`
/// when missing or null. @throw for any other kind, or a text that names no
/// member (the value named in the message).
template <class E>
E enumNameOr(const Json& data, std::string_view key, E fallback) {
  const std::optional<std::string> name = optionalText(data, key);
  if (!name) return fallback;
  if (const std::optional<E> member = enumByName<E>(*name)) return *member;
  command_detail::noSuchMember(key, *name);
}

/// Whether the key holds a value other than null.
bool holdsValue(const Json& data, std::string_view key);

/// The member with exactly that name, or none when missing or null.
/// @throw for a value that is no text or names no member.
template <class E>
std::optional<E> optionalMember(const Json& data, std::string_view key) {
  const std::optional<std::string> name = optionalText(data, key);
  if (!name) return std::nullopt;
  const std::optional<E> member = enumByName<E>(*name);
  if (!member) command_detail::noSuchMember(key, *name);
  return member;
}

/// A JSON number as a double. @throw when missing, null or not a number.
double requiredNumber(const Json& data, std::string_view key);
/// A JSON number cut toward zero. @throw when missing, null, not a number or out of range.
std::int64_t requiredWholeNumber(const Json& data, std::string_view key);
/// A JSON boolean. @throw when missing, null or not a boolean.
bool requiredFlag(const Json& data, std::string_view key);
/// A list. @throw when missing, null or not a list.
const Json& requiredList(const Json& data, std::string_view key);
/// A list of texts. @throw when missing, null, not a list, or an entry is no text.
std::vector<std::string> requiredTextList(const Json& data, std::string_view key);
/// A date as parseSyncDate reads it. @throw when missing, null or no date.
DateTime requiredDate(const Json& data, std::string_view key);

/// The list, or null when missing or null. @throw for any other kind.
const Json* optionalList(const Json& data, std::string_view key);
/// The texts of a list, none when missing or null. @throw for any other kind or an entry that is no text.
std::vector<std::string> textListOr(const Json& data, std::string_view key);
/// The object, or null when missing or null. @throw for any other kind.
const Json* optionalObject(const Json& data, std::string_view key);

}  // namespace tarvex::command_data
