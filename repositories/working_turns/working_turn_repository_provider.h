// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/frame/repository_provider.h"
#include "repositories/working_turns/working_turn_repository.h"

namespace tarvex {

/// The working-turn repository of the operation mode: local in local and server mode.
extern const RepositoryProvider<WorkingTurnRepository> workingTurnRepositoryProvider;

}  // namespace tarvex
