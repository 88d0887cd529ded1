// SPDX-License-Identifier: MIT
#pragma once
// The tables-map keys that only a backup carries, beside the 32 keys of the
// database snapshot: what the device keeps of its own that no terminal
// replicates but a restore must not lose.
#include <string_view>

namespace tarvex {

/// The working turns' stock snapshots (opening and closing), as rows
/// {"id", "workingTurnId", "snapshotType", "snapshotData", "createdAt"}.
inline constexpr std::string_view kInventorySnapshotsTableKey = "workingTurnInventorySnapshots";

}  // namespace tarvex
