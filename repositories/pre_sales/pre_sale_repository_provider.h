// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/frame/repository_provider.h"
#include "repositories/pre_sales/pre_sale_repository.h"

namespace tarvex {

/// LocalPreSaleRepository in local and server mode; client mode waits for the
/// sync client's remote repository.
extern const RepositoryProvider<PreSaleRepository> preSaleRepositoryProvider;

}  // namespace tarvex
