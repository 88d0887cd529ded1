// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/customers/customer_repository.h"
#include "repositories/frame/repository_provider.h"

namespace tarvex {

// Gives callers the customer repository without naming the local or remote class.
extern const RepositoryProvider<CustomerRepository> customerRepositoryProvider;

}  // namespace tarvex
