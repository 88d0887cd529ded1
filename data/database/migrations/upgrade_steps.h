// SPDX-License-Identifier: MIT
#pragma once

#include <span>

namespace tarvex::sqlite {
class Connection;
}

namespace tarvex::migrations {

/// @brief One step of the schema upgrade. Step `key` applies to files recorded
/// at version `key` or lower and is the change that version `key + 1` brought.
/// Steps expect foreign-key enforcement off and an open transaction (see
/// schema_upgrade.h); each checks before it acts.
struct UpgradeStep {
  int key;
  void (*apply)(sqlite::Connection& db);
};

/// Every step, keys 24 to 31 and 33 to 56, in ascending order (there is no 32).
std::span<const UpgradeStep> upgradeSteps();

}  // namespace tarvex::migrations
