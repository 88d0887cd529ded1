// SPDX-License-Identifier: MIT
#pragma once

#include "repositories/cart/cart_repository.h"
#include "repositories/frame/repository_provider.h"

namespace tarvex {

/// The cart repository of the operation mode: local in local and server mode.
extern const RepositoryProvider<CartRepository> cartRepositoryProvider;

}  // namespace tarvex
