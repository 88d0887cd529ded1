// SPDX-License-Identifier: MIT
#include "repositories/pre_sales/pre_sale_repository_provider.h"

#include "repositories/pre_sales/local_pre_sale_repository.h"
#include "repositories/pre_sales/remote_pre_sale_repository.h"

namespace tarvex {

// Supplies two builders for the same interface, a local one over the DAO and interceptor and a
// remote one over the remote parts. Each asks for its dependencies only when run, so building one
// does not touch the other's.
const RepositoryProvider<PreSaleRepository> preSaleRepositoryProvider = modeRepositoryProvider<PreSaleRepository>(
    "preSaleRepositoryProvider",
    [](Ref& ref) -> std::shared_ptr<PreSaleRepository> {
      return std::make_shared<LocalPreSaleRepository>(watchDao(ref, &AppDatabase::preSalesDao),
                                                      watchSyncInterceptor(ref));
    },
    [](Ref& ref) -> std::shared_ptr<PreSaleRepository> {
      return std::make_shared<RemotePreSaleRepository>(watchRemoteParts(ref));
    });

}  // namespace tarvex
