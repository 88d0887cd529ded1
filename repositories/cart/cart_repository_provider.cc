// SPDX-License-Identifier: MIT
#include "repositories/cart/cart_repository_provider.h"

#include "data/daos/cart_dao.h"
#include "data/database/app_database.h"
#include "data/providers/database_providers.h"
#include "repositories/cart/local_cart_repository.h"
#include "repositories/cart/remote_cart_repository.h"
#include "repositories/pre_sales/pre_sale_repository_provider.h"
#include "repositories/products/product_repository_provider.h"

namespace tarvex {

// Supplies the cart repository for the mode in use: the first builder makes the form that writes
// to this device's own database and passes its writes to the sync interceptor, the second the form
// that works through the server's queries and commands.
const RepositoryProvider<CartRepository> cartRepositoryProvider = modeRepositoryProvider<CartRepository>(
    "cartRepositoryProvider",
    [](Ref& ref) {
      return std::make_shared<LocalCartRepository>(watchDao(ref, &AppDatabase::cartDao), watchSyncInterceptor(ref));
    },
    [](Ref& ref) {
      // Watched in this order, as every remote build: the query manager first.
      auto queries = ref.watch(remoteQueryManagerProvider);
      auto gateway = ref.watch(commandGatewayProvider);
      auto products = ref.watch(productRepositoryProvider);
      auto preSales = ref.watch(preSaleRepositoryProvider);
      // The first four dependencies are already in locals because call arguments have no fixed
      // order among themselves; the database watched here therefore comes after them.
      return std::make_shared<RemoteCartRepository>(std::move(queries), std::move(gateway), std::move(products),
                                                    std::move(preSales), ref.watch(databaseProvider)->stamps());
    });

}  // namespace tarvex
