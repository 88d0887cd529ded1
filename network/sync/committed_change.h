// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <string>

#include "network/sync/operation.h"

namespace tarvex {

/// A canonical operation and the sequence number of its change-log row: what
/// a server broadcasts once the transaction that logged it has committed,
/// whether a terminal's command or this device's own till wrote it.
struct CommittedChange {
  Operation operation;
  std::int64_t seq = 0;
  /// The operation's data as its change-log row holds it (compact JSON text,
  /// "{}" without data): the change event sends this text as it is.
  std::string payload;
  bool operator==(const CommittedChange&) const = default;
};

}  // namespace tarvex
