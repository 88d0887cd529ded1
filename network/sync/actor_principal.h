// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>

#include "data/enums/user_role.h"

namespace tarvex {

/// Who performs a write on the server: the signed-in user, the device the
/// client announced (empty when none or in-process) and the connection
/// ("local" in-process).
struct ActorPrincipal {
  std::string userId{};
  std::string userName{};
  UserRole role = UserRole::cashier;
  std::string deviceId{};
  std::string connectionId{};

  /// Only an administrator may change locked (protected) records.
  bool canEditLockedRecords() const noexcept { return role == UserRole::admin; }

  bool operator==(const ActorPrincipal&) const = default;
  std::size_t hash() const noexcept;
};

}  // namespace tarvex

template <>
struct std::hash<tarvex::ActorPrincipal> {
  std::size_t operator()(const tarvex::ActorPrincipal& p) const noexcept { return p.hash(); }
};
