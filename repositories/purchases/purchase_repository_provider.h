// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/frame/repository_provider.h"
#include "repositories/purchases/purchase_repository.h"

namespace tarvex {

/// The purchases of the current operation mode.
extern const RepositoryProvider<PurchaseRepository> purchaseRepositoryProvider;

}  // namespace tarvex
