// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/frame/repository_provider.h"
#include "repositories/customers/customer_repository.h"

namespace tarvex {

extern const RepositoryProvider<CustomerRepository> customerRepositoryProvider;

}  // namespace tarvex
