// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/areas/areas_repository.h"
#include "repositories/frame/repository_provider.h"

namespace tarvex {

// Declares the provider through which other code obtains the areas repository.
extern const RepositoryProvider<AreasRepository> areasRepositoryProvider;

}  // namespace tarvex
