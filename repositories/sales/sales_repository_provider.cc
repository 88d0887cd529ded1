// SPDX-License-Identifier: MIT
#include "repositories/sales/sales_repository_provider.h"

#include "data/providers/auth_provider.h"
#include "repositories/sales/local_sales_repository.h"
#include "repositories/sales/remote_sales_repository.h"

namespace tarvex {

// Supplies the sales repository through two factories: one builds it on this device's sales DAO
// with a sync interceptor, the other on the remote parts together with that same DAO.
const RepositoryProvider<SalesRepository> salesRepositoryProvider = modeRepositoryProvider<SalesRepository>(
    "salesRepositoryProvider",
    [](Ref& ref) -> std::shared_ptr<SalesRepository> {
      // The lambda below runs after this factory has returned, so it holds the container's
      // address, not the ref parameter.
      ProviderContainer* container = &ref.container();
      // Read at each edit: the repository lives no longer than the container.
      return std::make_shared<LocalSalesRepository>(
          watchDao(ref, &AppDatabase::salesDao), watchSyncInterceptor(ref),
          [container] { return container->read(authProvider); });
    },
    [](Ref& ref) -> std::shared_ptr<SalesRepository> {
      return std::make_shared<RemoteSalesRepository>(watchRemoteParts(ref), watchDao(ref, &AppDatabase::salesDao));
    });

}  // namespace tarvex
