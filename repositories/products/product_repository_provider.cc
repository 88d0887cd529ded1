// SPDX-License-Identifier: MIT
#include "repositories/products/product_repository_provider.h"

#include "repositories/images/remote_image_source.h"
#include "repositories/products/local_product_repository.h"
#include "repositories/products/remote_product_repository.h"

namespace tarvex {

const RepositoryProvider<ProductRepository> productRepositoryProvider = modeRepositoryProvider<ProductRepository>(
    "productRepositoryProvider",
    [](Ref& ref) {
      return std::make_shared<LocalProductRepository>(watchDao(ref, &AppDatabase::productsDao),
                                                      watchSyncInterceptor(ref));
    },
    [](Ref& ref) {
      auto remote = std::make_shared<RemoteProductRepository>(watchRemoteParts(ref));
      // From the first catalogue read on, no change of a picture goes unheard,
      // so a picture cached on disk earlier is never shown after it changed.
      ref.read(entityImagesInvalidationProvider);
      return remote;
    });

}  // namespace tarvex
