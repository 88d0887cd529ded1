// SPDX-License-Identifier: MIT
#include "network/sync/operation.h"

#include <atomic>

#include "network/sync/wire_reading.h"

namespace tarvex {

// Builds operations and renders them as JSON, text and a hash. make stamps a new one with an id
// from generateOperationId and the current time, and nameOf supplies the type's text for both
// renderings.
std::string_view nameOf(OperationType type) {
  switch (type) {
    case OperationType::update: return "update";
    case OperationType::delete_: return "delete";
    case OperationType::create: break;
  }
  // create leaves the switch to end here, as would a value outside the enumeration.
  return "create";
}

std::string generateOperationId() {
  static std::atomic<std::uint64_t> counter{0};
  // The counter is atomic, so concurrent callers get different numbers. It rises before use: a
  // first call at 5000 ms gives "5000_1", the next in that millisecond "5000_2".
  return std::to_string(DateTime::now().millisecondsSinceEpoch()) + "_" + std::to_string(++counter);
}

Operation Operation::make(OperationType type, std::string entityType, std::string entityId, std::optional<Json> data) {
  return Operation{.id = generateOperationId(),
                   .type = type,
                   .entityType = std::move(entityType),
                   .entityId = std::move(entityId),
                   .data = std::move(data),
                   .dataText = std::nullopt,
                   .timestamp = DateTime::now(),
                   .originClientId = std::nullopt};
}

// dataText is left out, so an operation that holds its data only there is written with "data" as
// null.
Json Operation::toJson() const {
  Json json = Json::object();
  json["id"] = id;
  json["type"] = std::string(nameOf(type));
  json["entityType"] = entityType;
  json["entityId"] = entityId;
  json["data"] = data ? *data : Json(nullptr);
  json["version"] = version;
  json["timestamp"] = timestamp.toIso8601();
  json["originClientId"] = tarvex::toJson(originClientId);
  json["priority"] = priority;
  return json;
}

std::string Operation::toString() const {
  return "Operation(id: " + id + ", type: " + wire::enumText("OperationType", nameOf(type)) +
         ", entityType: " + entityType + ", entityId: " + entityId + ", data: " + valueText(data) +
         ", version: " + valueText(version) + ", timestamp: " + timestamp.toString() +
         ", originClientId: " + valueText(originClientId) + ", priority: " + valueText(priority) + ")";
}

// dataText takes no part although operator== compares it: equal operations still hash alike, and
// two that differ only in dataText share a hash.
std::size_t Operation::hash() const {
  std::size_t seed = valueHash(id);
  hashCombine(seed, valueHash(type));
  hashCombine(seed, valueHash(entityType));
  hashCombine(seed, valueHash(entityId));
  hashCombine(seed, valueHash(data));
  hashCombine(seed, valueHash(version));
  hashCombine(seed, wire::hashOf(timestamp));
  hashCombine(seed, valueHash(originClientId));
  hashCombine(seed, valueHash(priority));
  return seed;
}

}  // namespace tarvex
