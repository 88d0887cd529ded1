// SPDX-License-Identifier: MIT
#include "repositories/product_categories/product_category_repository_provider.h"

#include "repositories/product_categories/local_product_category_repository.h"
#include "repositories/product_categories/remote_product_category_repository.h"

namespace tarvex {

// Binds the category repository to the current mode and builds the category stream on top of it.
// The stream watches the repository provider rather than reading it once, so a replaced repository
// leads to a new watchAll subscription on the replacement.
const RepositoryProvider<ProductCategoryRepository> productCategoryRepositoryProvider =
    daoRepositoryProvider<ProductCategoryRepository, LocalProductCategoryRepository, RemoteProductCategoryRepository>(
        "productCategoryRepositoryProvider", &AppDatabase::productCategoriesDao);

const StreamProvider<std::vector<ProductCategory>> productCategoriesStreamProvider(
    [](Ref& ref) { return ref.watch(productCategoryRepositoryProvider)->watchAll(); },
    {.name = "productCategoriesStreamProvider"});

}  // namespace tarvex
