// SPDX-License-Identifier: MIT
#include "repositories/purchases/purchase_repository_provider.h"

#include "repositories/purchases/local_purchase_repository.h"
#include "repositories/purchases/remote_purchase_repository.h"

namespace tarvex {

const RepositoryProvider<PurchaseRepository> purchaseRepositoryProvider = modeRepositoryProvider<PurchaseRepository>(
    "purchaseRepositoryProvider",
    [](Ref& ref) -> std::shared_ptr<PurchaseRepository> {
      return std::make_shared<LocalPurchaseRepository>(watchDao(ref, &AppDatabase::purchasesDao),
                                                       watchSyncInterceptor(ref));
    },
    [](Ref& ref) -> std::shared_ptr<PurchaseRepository> {
      return std::make_shared<RemotePurchaseRepository>(watchRemoteParts(ref));
    });

}  // namespace tarvex
