// SPDX-License-Identifier: MIT
#include "repositories/cart/cart_repository_provider.h"

#include "data/daos/cart_dao.h"
#include "repositories/cart/local_cart_repository.h"

namespace tarvex {

const RepositoryProvider<CartRepository> cartRepositoryProvider = modeRepositoryProvider<CartRepository>(
    "cartRepositoryProvider",
    [](Ref& ref) { return std::make_shared<LocalCartRepository>(watchDao(ref, &AppDatabase::cartDao)); },
    remoteRepositoryNotBuilt<CartRepository>);

}  // namespace tarvex
