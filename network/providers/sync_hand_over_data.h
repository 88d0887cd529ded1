// SPDX-License-Identifier: MIT
#pragma once
// What the write interceptor's hand-overs share when they build the data of
// an operation: nullable values, entity JSON trimmed to the keys a hand-over
// carries, and an operation that is a create or an update.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "core/values/value_type.h"
#include "data/enums/enum_support.h"
#include "data/types/date_time.h"
#include "network/sync/operation.h"

namespace tarvex::hand_over {

using tarvex::orNull;

inline Json dateOrNull(const std::optional<DateTime>& value) {
  return value ? Json(value->toIso8601()) : Json(nullptr);
}

template <class E>
Json nameOrNull(const std::optional<E>& value) {
  return value ? Json(std::string(enumName(*value))) : Json(nullptr);
}

/// The entity JSON without the keys a hand-over does not carry; the others keep their order.
inline Json without(Json json, std::initializer_list<std::string_view> keys) {
  for (std::string_view key : keys) json.erase(std::string(key));
  return json;
}

inline Operation upsertOperation(bool isUpdate, std::string entityType, std::string id, Json data) {
  return Operation::make(isUpdate ? OperationType::update : OperationType::create, std::move(entityType),
                         std::move(id), std::move(data));
}

}  // namespace tarvex::hand_over
