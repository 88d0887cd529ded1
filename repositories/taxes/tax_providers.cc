// SPDX-License-Identifier: MIT
#include "repositories/taxes/tax_providers.h"

#include "repositories/taxes/tax_repository_provider.h"

namespace tarvex {

// Offers two live tax lists, all taxes and those in force, each taken from the repository that its
// callback watches, so a new repository brings a new stream.
const StreamProvider<std::vector<Tax>> taxesStreamProvider(
    [](Ref& ref) { return ref.watch(taxRepositoryProvider)->watchAll(); }, {.name = "taxesStreamProvider"});

const StreamProvider<std::vector<Tax>> activeTaxesProvider(
    [](Ref& ref) { return ref.watch(taxRepositoryProvider)->watchActiveTaxes(); }, {.name = "activeTaxesProvider"});

}  // namespace tarvex
