// SPDX-License-Identifier: MIT
#include "repositories/taxes/tax_repository_provider.h"

#include "repositories/taxes/local_tax_repository.h"
#include "repositories/taxes/remote_tax_repository.h"

namespace tarvex {

const RepositoryProvider<TaxRepository> taxRepositoryProvider = modeRepositoryProvider<TaxRepository>(
    "taxRepositoryProvider",
    [](Ref& ref) {
      return std::make_shared<LocalTaxRepository>(watchDao(ref, &AppDatabase::taxesDao), watchSyncInterceptor(ref));
    },
    [](Ref& ref) { return std::make_shared<RemoteTaxRepository>(watchRemoteParts(ref)); });

}  // namespace tarvex
