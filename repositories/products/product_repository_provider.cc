// SPDX-License-Identifier: MIT
#include "repositories/products/product_repository_provider.h"

#include "repositories/products/local_product_repository.h"
#include "repositories/products/remote_product_repository.h"

namespace tarvex {

const RepositoryProvider<ProductRepository> productRepositoryProvider = modeRepositoryProvider<ProductRepository>(
    "productRepositoryProvider",
    [](Ref& ref) {
      return std::make_shared<LocalProductRepository>(watchDao(ref, &AppDatabase::productsDao),
                                                      watchSyncInterceptor(ref));
    },
    [](Ref& ref) { return std::make_shared<RemoteProductRepository>(watchRemoteParts(ref)); });

}  // namespace tarvex
