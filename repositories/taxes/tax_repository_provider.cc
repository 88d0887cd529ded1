// SPDX-License-Identifier: MIT
#include "repositories/taxes/tax_repository_provider.h"

#include "repositories/taxes/local_tax_repository.h"
#include "repositories/taxes/remote_tax_repository.h"

namespace tarvex {

// Ties the tax interface to its local and remote classes; no clock is named here, and
// LocalTaxRepository's own default is the system clock.
const RepositoryProvider<TaxRepository> taxRepositoryProvider =
    daoRepositoryProvider<TaxRepository, LocalTaxRepository, RemoteTaxRepository>(
        "taxRepositoryProvider", &AppDatabase::taxesDao);

}  // namespace tarvex
