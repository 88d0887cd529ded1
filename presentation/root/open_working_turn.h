// SPDX-License-Identifier: MIT
#pragma once
// The open working turn as the shell's bars, drawer and root view see it.

#include <optional>

#include "core/providers/provider.h"
#include "data/tables/working_turns.h"

namespace tarvex {

/// A turn counts as open when it is present and has no end time: the one
/// rule of the bars, the drawer, the root view and the sign-out question.
inline bool isTurnOpen(const std::optional<WorkingTurn>& turn) { return turn && !turn->endTime; }

/// The open turn of the operation mode's repository, or none while nobody is
/// signed in; built again on every sign-in change.
extern const StreamProvider<std::optional<WorkingTurn>> openWorkingTurnStreamProvider;

}  // namespace tarvex
