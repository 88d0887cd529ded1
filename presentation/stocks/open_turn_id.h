// SPDX-License-Identifier: MIT
#pragma once
// The open working turn a new purchase or waste record is linked to.

#include <optional>
#include <string>

#include "core/async/task.h"

namespace tarvex {

class ProviderContainer;

/// The id of the turn the current-turn state holds; while that state has not
/// loaded yet, the repository's open turn; none without an open turn or when
/// reading it fails.
Task<std::optional<std::string>> openWorkingTurnId(ProviderContainer& container);

}  // namespace tarvex
