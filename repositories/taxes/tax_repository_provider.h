// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/frame/repository_provider.h"
#include "repositories/taxes/tax_repository.h"

namespace tarvex {

// The taxes of the current operation mode, from this device or the server.
extern const RepositoryProvider<TaxRepository> taxRepositoryProvider;

}  // namespace tarvex
