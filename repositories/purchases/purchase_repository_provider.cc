// SPDX-License-Identifier: MIT
#include "repositories/purchases/purchase_repository_provider.h"

#include "repositories/purchases/local_purchase_repository.h"
#include "repositories/purchases/remote_purchase_repository.h"

namespace tarvex {

// Ties the local and the remote purchase repository to one provider; the header's extern
// declaration gives this namespace-scope const its external linkage.
const RepositoryProvider<PurchaseRepository> purchaseRepositoryProvider =
    daoRepositoryProvider<PurchaseRepository, LocalPurchaseRepository, RemotePurchaseRepository>(
        "purchaseRepositoryProvider", &AppDatabase::purchasesDao);

}  // namespace tarvex
