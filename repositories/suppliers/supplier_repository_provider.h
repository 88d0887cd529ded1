// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/frame/repository_provider.h"
#include "repositories/suppliers/supplier_repository.h"

namespace tarvex {

/// The suppliers of the current operation mode.
extern const RepositoryProvider<SupplierRepository> supplierRepositoryProvider;

}  // namespace tarvex
