// SPDX-License-Identifier: MIT
#pragma once
// What the routines share: the refusal of an action that is not theirs, the
// entity id the stock actions require, the refusal of another terminal's
// device-local setting, and the cutoff of a prune of the audit log (read by
// the routine and by the capture of its rows alike).
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/errors/unsupported_operation.h"
#include "core/l10n/refusal.h"
#include "data/types/date_time.h"
#include "network/sync/actor_principal.h"
#include "network/sync/app_setting_keys.h"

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

/// The connection of a principal that acts in-process, on this very device.
inline constexpr std::string_view kInProcessConnection = "local";

/// A setting of this device's own set-up (language, theme, printers, ...) is
/// never taken from another terminal, by whichever command it comes.
/// @throw Refusal notPermitted.
inline void refuseDeviceLocalSettingFromPeer(const std::string& key, const ActorPrincipal* principal) {
  const bool fromPeer = principal != nullptr && principal->connectionId != kInProcessConnection;
  if (fromPeer && isDeviceLocalSettingKey(key)) throw Refusal(RefusalKind::notPermitted);
}

/// Who may open a working turn: a cashier, a manager or an administrator.
inline bool mayOpenTurn(UserRole role) {
  return role == UserRole::admin || role == UserRole::manager || role == UserRole::cashier;
}

/// `now` minus `daysToKeep` days of 86400 seconds.
inline DateTime auditLogCutoff(std::int64_t daysToKeep, DateTime now) {
  return DateTime::fromMicroseconds(now.microsecondsSinceEpoch() - daysToKeep * 86400LL * 1000000LL);
}

}  // namespace tarvex
