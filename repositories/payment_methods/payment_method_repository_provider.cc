// SPDX-License-Identifier: MIT
#include "repositories/payment_methods/payment_method_repository_provider.h"

#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "repositories/payment_methods/local_payment_method_repository.h"
#include "repositories/payment_methods/remote_payment_method_repository.h"

namespace tarvex {

// Every mode reads this device's own table (a client's replica); in client
// mode the writes go to the server by command.
const RepositoryProvider<PaymentMethodRepository> paymentMethodRepositoryProvider(
    [](Ref& ref) -> std::shared_ptr<PaymentMethodRepository> {
      auto local = std::make_shared<LocalPaymentMethodRepository>(watchDao(ref, &AppDatabase::paymentMethodsDao),
                                                                  watchSyncInterceptor(ref));
      if (ref.watch(syncModeProvider) == SyncOperationMode::client) {
        return std::make_shared<RemotePaymentMethodRepository>(local, ref.watch(commandGatewayProvider),
                                                               ref.watch(databaseProvider)->stamps());
      }
      return local;
    },
    {.name = "paymentMethodRepositoryProvider"});

}  // namespace tarvex
