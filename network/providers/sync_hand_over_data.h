// SPDX-License-Identifier: MIT
#pragma once
// What the builders of stored changes (stored_rows.h) share when they build
// a row's wire form: nullable values and entity JSON trimmed to the keys a
// change carries.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/values/value_type.h"
#include "data/enums/enum_support.h"
#include "data/types/date_time.h"

namespace tarvex::hand_over {

using tarvex::orNull;

inline Json dateOrNull(const std::optional<DateTime>& value) {
  return value ? Json(value->toIso8601()) : Json(nullptr);
}

template <class E>
Json nameOrNull(const std::optional<E>& value) {
  return value ? Json(std::string(enumName(*value))) : Json(nullptr);
}

/// The entity JSON without the keys a change does not carry; the others keep their order.
inline Json without(Json json, std::initializer_list<std::string_view> keys) {
  for (std::string_view key : keys) json.erase(std::string(key));
  return json;
}

}  // namespace tarvex::hand_over
