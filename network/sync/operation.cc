// SPDX-License-Identifier: MIT
#include "network/sync/operation.h"

#include <atomic>

namespace tarvex {

std::string_view nameOf(OperationType type) {
  switch (type) {
    case OperationType::update: return "update";
    case OperationType::delete_: return "delete";
    case OperationType::create: break;
  }
  return "create";
}

std::string generateOperationId() {
  static std::atomic<std::uint64_t> counter{0};
  return std::to_string(DateTime::now().millisecondsSinceEpoch()) + "_" + std::to_string(++counter);
}

Operation Operation::make(OperationType type, std::string entityType, std::string entityId, std::optional<Json> data) {
  return Operation{.id = generateOperationId(),
                   .type = type,
                   .entityType = std::move(entityType),
                   .entityId = std::move(entityId),
                   .data = std::move(data),
                   .timestamp = DateTime::now(),
                   .originClientId = std::nullopt};
}

}  // namespace tarvex
