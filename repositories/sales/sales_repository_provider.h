// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/frame/repository_provider.h"
#include "repositories/sales/sales_repository.h"

namespace tarvex {

/// LocalSalesRepository in local and server mode; client mode waits for the
/// sync client's remote repository.
extern const RepositoryProvider<SalesRepository> salesRepositoryProvider;

}  // namespace tarvex
