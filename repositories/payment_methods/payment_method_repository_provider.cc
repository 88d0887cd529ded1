// SPDX-License-Identifier: MIT
#include "repositories/payment_methods/payment_method_repository_provider.h"

#include "repositories/payment_methods/local_payment_method_repository.h"

namespace tarvex {

const RepositoryProvider<PaymentMethodRepository> paymentMethodRepositoryProvider(
    [](Ref& ref) -> std::shared_ptr<PaymentMethodRepository> {
      auto local = std::make_shared<LocalPaymentMethodRepository>(watchDao(ref, &AppDatabase::paymentMethodsDao),
                                                                  watchSyncInterceptor(ref));
      if (ref.watch(syncModeProvider) == SyncOperationMode::client) {
        return remoteRepositoryNotBuilt<PaymentMethodRepository>(ref);
      }
      return local;
    },
    {.name = "paymentMethodRepositoryProvider"});

}  // namespace tarvex
