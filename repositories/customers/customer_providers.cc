// SPDX-License-Identifier: MIT
#include "repositories/customers/customer_providers.h"

#include "repositories/customers/customer_repository_provider.h"

namespace tarvex {

// Streams the customer list from the current repository; watching the repository provider rebuilds
// the stream when that repository is replaced.
const StreamProvider<std::vector<Customer>> customersStreamProvider(
    [](Ref& ref) { return ref.watch(customerRepositoryProvider)->watchAll(); },
    {.autoDispose = true, .name = "customersStreamProvider"});

}  // namespace tarvex
