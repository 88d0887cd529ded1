// SPDX-License-Identifier: MIT
#pragma once
// What the custom-action routines share: the refusal of an action that is not
// theirs, the entity id the stock actions require, and the cutoff of a prune
// of the audit log (read by the routine and by the capture of its rows alike).
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/errors/unsupported_operation.h"
#include "data/types/date_time.h"

namespace tarvex {

/// @throw UnsupportedOperation "Unknown <entityType> custom action: <action>".
[[noreturn]] inline void unknownCustomAction(std::string_view entityType, const std::string& action) {
  throw UnsupportedOperation("Unknown " + std::string(entityType) + " custom action: " + action);
}

/// The command's entity id. @throw std::invalid_argument when it is absent or empty.
inline const std::string& requiredEntityId(const std::optional<std::string>& entityId) {
  if (!entityId || entityId->empty()) throw std::invalid_argument("the command's entity id is required");
  return *entityId;
}

/// Now minus `daysToKeep` days of 86400 seconds.
inline DateTime auditLogCutoff(std::int64_t daysToKeep) {
  return DateTime::fromMicroseconds(DateTime::now().microsecondsSinceEpoch() - daysToKeep * 86400LL * 1000000LL);
}

}  // namespace tarvex
