// SPDX-License-Identifier: MIT
#include "repositories/customers/customer_repository_provider.h"

#include "repositories/customers/local_customer_repository.h"
#include "repositories/customers/remote_customer_repository.h"

namespace tarvex {

const RepositoryProvider<CustomerRepository> customerRepositoryProvider = modeRepositoryProvider<CustomerRepository>(
    "customerRepositoryProvider",
    [](Ref& ref) {
      return std::make_shared<LocalCustomerRepository>(watchDao(ref, &AppDatabase::customersDao),
                                                       watchSyncInterceptor(ref));
    },
    [](Ref& ref) { return std::make_shared<RemoteCustomerRepository>(watchRemoteParts(ref)); });

}  // namespace tarvex
