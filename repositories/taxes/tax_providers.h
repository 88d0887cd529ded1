// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "core/providers/provider.h"
#include "data/tables/taxes.h"

namespace tarvex {

// Both kept for the life of the process and re-created with the tax repository.

/// Every tax, by name.
extern const StreamProvider<std::vector<Tax>> taxesStreamProvider;
/// The taxes in force, by name.
extern const StreamProvider<std::vector<Tax>> activeTaxesProvider;

}  // namespace tarvex
