// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "data/types/date_time.h"

namespace tarvex {

/// One connected client as the server reports it (the server panel's list).
struct ClientInfo {
  std::string connectionId;
  std::string remoteAddress;  // "unknown" when none was recorded
  DateTime connectedAt;
  DateTime lastSeen;
  std::optional<std::int64_t> latencyMs;  // absent until the first pong
  std::string deviceName;                 // "Cliente" when none is recorded
  std::optional<std::string> userName;    // absent until a sign-in

  bool operator==(const ClientInfo&) const = default;
};

}  // namespace tarvex
