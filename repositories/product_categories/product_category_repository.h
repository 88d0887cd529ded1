// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>

#include "data/tables/product_categories.h"
#include "repositories/frame/catalogue_repository.h"

namespace tarvex {

/// The categories that group products on the sales screen and in the lists.
/// Lists are by name, ascending. A create's result carries the new
/// category's id; an update inserts the category when its id is not stored; a
/// delete takes the category from its products, which are never a reason to
/// refuse.
class ProductCategoryRepository : public CatalogueRepository<ProductCategory> {
 public:
  virtual Task<std::optional<ProductCategory>> getById(std::string id) = 0;
};

}  // namespace tarvex
