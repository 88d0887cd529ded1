// SPDX-License-Identifier: MIT
#pragma once
// How the catalogue's reads turn what a data-access read gives into rows:
// a list of entity JSON, a lookup of one (the empty list when missing), and
// one record sent as a list of one.
#include <optional>
#include <utility>
#include <vector>

#include "core/values/value_type.h"
#include "data/types/date_time.h"

namespace tarvex::query_rows {

/// Each element through `toJson`, in the read's order.
template <class T, class ToJson>
Json listOf(const std::vector<T>& values, ToJson toJson) {
  Json rows = Json::array();
  for (const T& value : values) rows.push_back(toJson(value));
  return rows;
}

/// The empty list, or the one value's JSON.
template <class T, class ToJson>
Json lookupOf(const std::optional<T>& value, ToJson toJson) {
  Json rows = Json::array();
  if (value) rows.push_back(toJson(*value));
  return rows;
}

/// A single record (a count, a summary) as the list of one object.
inline Json single(Json record) {
  Json rows = Json::array();
  rows.push_back(std::move(record));
  return rows;
}

/// A date-time inside a record: local ISO-8601 text without offset.
inline Json dateText(const DateTime& value) { return value.toIso8601(); }

}  // namespace tarvex::query_rows
