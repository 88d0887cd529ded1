// SPDX-License-Identifier: MIT
#pragma once
// The readings of entity JSON as the server states it (its changes, snapshot
// rows and backups): beside the strict readings of command data, which still
// fail on a value of another JSON kind, these never fail for an unreadable
// date or an enumeration text that no member has.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/values/column_value.h"
#include "core/values/value_type.h"
#include "data/converters/images_list_converter.h"
#include "data/enums/enum_support.h"
#include "data/types/date_time.h"
#include "network/sync/command_data.h"

namespace tarvex::row_reading {

using namespace command_data;

/// A date from a date-time value, epoch milliseconds (local time) or ISO-8601
/// text; `fallback` when missing, null or unreadable. Never throws.
DateTime syncDateOr(const Json& row, std::string_view key, const DateTime& fallback);
/// As syncDateOr, none in place of the fallback.
std::optional<DateTime> optionalSyncDate(const Json& row, std::string_view key);
/// The server's creation time when the row gives "createdAt" (unreadable: the
/// apply time); absent when it does not, so a stored row keeps its own and a
/// new one takes the insert's.
inline ColumnValue<DateTime> createdAtGiven(const Json& row, const DateTime& applyTime) {
  if (!row.contains("createdAt")) return ColumnValue<DateTime>::absent();
  return syncDateOr(row, "createdAt", applyTime);
}

/// The key's value given when the key is there (null included), absent when not.
template <class T>
ColumnValue<T> whenPresent(const Json& row, std::string_view key, T (*read)(const Json&, std::string_view)) {
  if (!hasKey(row, key)) return ColumnValue<T>::absent();
  return ColumnValue<T>(read(row, key));
}

/// An optional value as a column: none stays absent.
template <class T>
ColumnValue<T> givenWhen(std::optional<T> value) {
  if (!value) return ColumnValue<T>::absent();
  return ColumnValue<T>(std::move(*value));
}

namespace row_detail {
/// The trimmed text of an enumeration key; none for missing, null or empty
/// after trimming. @throw for a value that is not text.
std::optional<std::string> enumText(const Json& row, std::string_view key);
}  // namespace row_detail

/// An enumeration by exact member name; `fallback` for missing, null, empty
/// or a name that no member has. @throw for a value that is not text.
template <class E>
E enumByNameOr(const Json& row, std::string_view key, E fallback) {
  const std::optional<std::string> text = row_detail::enumText(row, key);
  if (!text) return fallback;
  return enumByName<E>(*text).value_or(fallback);
}

/// As enumByNameOr with the enumeration's own parse function, which may
/// have a fallback of its own; any error it raises gives `fallback`.
template <class E>
E enumParsedOr(const Json& row, std::string_view key, E fallback, E (*parse)(std::string_view)) {
  const std::optional<std::string> text = row_detail::enumText(row, key);
  if (!text) return fallback;
  try {
    return parse(*text);
  } catch (const std::exception&) {
    return fallback;
  }
}

/// The "images" column of a product or an ingredient: absent without the key
/// or with null; otherwise a list of standard Base64 texts decoded into bytes
/// (an empty list stores an empty list).
/// @throw std::invalid_argument for a value that is not a list, an element
///        that is not text, or text that is not Base64.
ColumnValue<std::optional<ImageList>> imagesFromUpsert(const Json& row);

}  // namespace tarvex::row_reading
