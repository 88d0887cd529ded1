// SPDX-License-Identifier: MIT
#include "repositories/suppliers/supplier_repository_provider.h"

#include "repositories/suppliers/local_supplier_repository.h"
#include "repositories/suppliers/remote_supplier_repository.h"

namespace tarvex {

// Ties the supplier interface to its local and remote classes, with the AppDatabase accessor for
// the data-access object behind the local one.
const RepositoryProvider<SupplierRepository> supplierRepositoryProvider =
    daoRepositoryProvider<SupplierRepository, LocalSupplierRepository, RemoteSupplierRepository>(
        "supplierRepositoryProvider", &AppDatabase::suppliersDao);

}  // namespace tarvex
