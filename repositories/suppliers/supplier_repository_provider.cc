// SPDX-License-Identifier: MIT
#include "repositories/suppliers/supplier_repository_provider.h"

#include "repositories/suppliers/local_supplier_repository.h"
#include "repositories/suppliers/remote_supplier_repository.h"

namespace tarvex {

const RepositoryProvider<SupplierRepository> supplierRepositoryProvider = modeRepositoryProvider<SupplierRepository>(
    "supplierRepositoryProvider",
    [](Ref& ref) -> std::shared_ptr<SupplierRepository> {
      return std::make_shared<LocalSupplierRepository>(watchDao(ref, &AppDatabase::suppliersDao),
                                                       watchSyncInterceptor(ref));
    },
    [](Ref& ref) -> std::shared_ptr<SupplierRepository> {
      return std::make_shared<RemoteSupplierRepository>(watchRemoteParts(ref));
    });

}  // namespace tarvex
