// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

#include "core/values/value_type.h"
#include "data/types/date_time.h"

namespace tarvex {

enum class OperationType { create, update, delete_ };

/// A committed change handed to the write interceptor, which logs and
/// broadcasts it (server) or sends it to the server as a command (client).
struct Operation {
  std::string id;  // generateOperationId()
  OperationType type = OperationType::create;
  std::string entityType;  // "product", "paymentMethod", ...
  std::string entityId;
  std::optional<Json> data;  // an object, or none
  /// The data as compact JSON text, in place of `data`: how the server reads a
  /// changed row back for its change log and events (database_operations.h).
  /// Never on the wire.
  std::optional<std::string> dataText;
  int version = 1;
  DateTime timestamp;
  std::optional<std::string> originClientId;  // never set
  int priority = 0;

  /// A new operation: a fresh id, version 1, priority 0, now.
  static Operation make(OperationType type, std::string entityType, std::string entityId,
                        std::optional<Json> data = std::nullopt);

  /// Every key in field order, absent values as null (never read back).
  Json toJson() const;
  std::string toString() const;
  std::size_t hash() const;

  bool operator==(const Operation&) const = default;
};

std::string_view nameOf(OperationType type);

/// Epoch milliseconds, "_" and a process-wide counter: unique within the
/// process, ordered by creation within one millisecond.
std::string generateOperationId();

}  // namespace tarvex
