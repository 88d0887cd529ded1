// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/frame/repository_provider.h"
#include "repositories/products/product_repository.h"

namespace tarvex {

// Hands out the product repository that belongs to the current mode.
extern const RepositoryProvider<ProductRepository> productRepositoryProvider;

}  // namespace tarvex
