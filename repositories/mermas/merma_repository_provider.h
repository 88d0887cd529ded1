// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/frame/repository_provider.h"
#include "repositories/mermas/merma_repository.h"

namespace tarvex {

/// The waste records of the current operation mode.
extern const RepositoryProvider<MermaRepository> mermaRepositoryProvider;

}  // namespace tarvex
