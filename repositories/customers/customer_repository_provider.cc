// SPDX-License-Identifier: MIT
#include "repositories/customers/customer_repository_provider.h"

#include "repositories/customers/local_customer_repository.h"
#include "repositories/customers/remote_customer_repository.h"

namespace tarvex {

// Builds the customer provider from a local implementation, which works on the customers DAO, and
// a remote one, both behind the CustomerRepository interface.
const RepositoryProvider<CustomerRepository> customerRepositoryProvider =
    daoRepositoryProvider<CustomerRepository, LocalCustomerRepository, RemoteCustomerRepository>(
        "customerRepositoryProvider", &AppDatabase::customersDao);

}  // namespace tarvex
