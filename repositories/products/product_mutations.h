// SPDX-License-Identifier: MIT
#pragma once

// The saves and deletes of the product editor: each builds the row from the
// form's values, writes it through the repository of the current mode, keeps
// the recipe in step with the form and raises what failed as it came, a
// Refusal for a rule (see InventoryMutationHooks for what they publish). The product and its recipe
// are one write (createWithRecipe, updateWithRecipe): a failure stores
// neither, so a retry stores no duplicate.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/providers/provider.h"
#include "repositories/images/platform_image.h"
#include "repositories/inventory/inventory_mutation_hooks.h"

namespace tarvex {

/// One recipe line of the form: what one unit of the product consumes.
struct RecipeLineInput {
  std::string ingredientId;
  double quantity = 0;
  bool operator==(const RecipeLineInput&) const = default;
  std::size_t hash() const noexcept;
};

/// The product form's values: the declared form columns (data/tables/products.json;
/// pictures none keep the stored ones on update), then the recipe.
struct ProductFormValues {
#include "repositories/lists/products_form_members.inc"
  std::vector<RecipeLineInput> ingredients{};  // an ingredient listed twice: the later quantity counts
  bool operator==(const ProductFormValues&) const = default;
  std::size_t hash() const noexcept;
};

struct UpdateProductArgs {
  std::string id;
  ProductFormValues values;
  bool operator==(const UpdateProductArgs&) const = default;
  std::size_t hash() const noexcept;
};

/// Creates a product under a new id, then its recipe lines.
extern const Family<FutureProvider<MutationDone>, ProductFormValues> createProductProvider;
/// Updates the product and brings its recipe in step; a product deleted
/// meanwhile is refused (Refusal productDeleted).
extern const Family<FutureProvider<MutationDone>, UpdateProductArgs> updateProductProvider;

/// The product list's delete: refuses, published and raised as its in-use
/// Refusal, while a cart or kitchen-order line holds the product (asked of
/// this device's database).
Task<void> deleteProductItem(ProviderContainer& container, std::string productId);

}  // namespace tarvex

template <>
struct std::hash<tarvex::ProductFormValues> {
  std::size_t operator()(const tarvex::ProductFormValues& v) const noexcept { return v.hash(); }
};
template <>
struct std::hash<tarvex::UpdateProductArgs> {
  std::size_t operator()(const tarvex::UpdateProductArgs& v) const noexcept { return v.hash(); }
};
