// SPDX-License-Identifier: MIT
#pragma once

#include <vector>

#include "repositories/frame/repository_provider.h"
#include "repositories/product_categories/product_category_repository.h"

namespace tarvex {

extern const RepositoryProvider<ProductCategoryRepository> productCategoryRepositoryProvider;

/// The current categories by name, from the repository of the current mode
/// (it follows a change of mode). Kept for the life of the process.
extern const StreamProvider<std::vector<ProductCategory>> productCategoriesStreamProvider;

}  // namespace tarvex
